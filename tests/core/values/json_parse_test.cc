// SPDX-License-Identifier: MIT
#include "core/values/json_parse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvex {
namespace {

using Json = nlohmann::ordered_json;

// The tree with each node's kind spelled out: 2, 2u and 2.0 compare equal
// as JSON values but must not pass for one another.
std::string kinds(const Json& value) {
  std::string out = std::to_string(static_cast<int>(value.type())) + ":";
  if (value.is_object()) {
    for (const auto& [key, member] : value.items()) out += "{" + key + "=" + kinds(member) + "}";
  } else if (value.is_array()) {
    for (const Json& element : value) out += "[" + kinds(element) + "]";
  } else {
    out += value.dump();
  }
  return out;
}

TEST(JsonParseTest, ReadsTheLibrarysTree) {
  const std::vector<std::string> texts = {
      R"({"id":"msg_1","type":"command","payload":null,"seq":12,"ok":true,"no":false})",
      R"( { "a" : [ 1 , -1 , 0 , -0 , 2.0 , 0.0 , -0.0 , 1e3 , 1E-3 , 2.5e+2 , 0.125 ] } )",
      "\t\r\n[]\n",
      R"({})",
      R"("Ingrediente café ☕ 😀")",
      R"([18446744073709551615, -9223372036854775808, 18446744073709551616, -9223372036854775809])",
      R"([1e-400, 5e-324, 2.2250738585072014e-308, 123456789012345678901234567890])",
      R"({"escaped":"line\nbreak \"quoted\" \u00e9 \ud83d\ude00"})",
      R"({"k":1,"k":2,"j":3})",
      "\xEF\xBB\xBF{\"bom\":1}",
      R"({"items":[{"productId":"p1","quantity":2,"price":2.0,"total":4.0,"discountType":null}],"taxRate":16.0})",
  };
  for (const std::string& text : texts) {
    const Json expected = Json::parse(text);
    const Json read = parseJson(text);
    EXPECT_EQ(kinds(read), kinds(expected)) << text;
    EXPECT_EQ(read.dump(), expected.dump()) << text;
  }
}

// What the library refuses, this refuses with the library's own error.
TEST(JsonParseTest, RefusesAsTheLibraryDoes) {
  const std::vector<std::string> texts = {
      "", "{", R"({"a":1,})", "[1 2]", "01", "1.", ".5", "-", "+1", "1e", "tru", "nul", R"({"a"})", R"({a:1})",
      "{} x", "\"open", "\"tab\there\"", "\"bad \xC3 utf8\"", "\"\\x\"", "NaN", "[1,]", "[1e400]",
  };
  for (const std::string& text : texts) {
    std::string expected;
    try {
      [[maybe_unused]] const Json read = Json::parse(text);
      ADD_FAILURE() << "the library read " << text;
    } catch (const Json::exception& error) {
      expected = error.what();
    }
    try {
      (void)parseJson(text);
      ADD_FAILURE() << "read " << text;
    } catch (const Json::exception& error) {
      EXPECT_EQ(std::string(error.what()), expected) << text;
    }
  }
}

// A key given twice in one object is refused, in the quick path's texts and
// in those it leaves to the library alike; the same key in two objects is not.
TEST(JsonParseTest, UniqueKeysRefuseAKeyGivenTwiceInOneObject) {
  struct Case {
    std::string text;
    std::string key;  // empty: read as the library reads it
  };
  const std::vector<Case> cases = {
      {R"({"name":"Primero","name":"Segundo"})", "name"},
      {R"({"type":"command","id":"m","type":"ping"})", "type"},
      {R"({"command":{"data":{"id":"c1","name":"Ana","id":"c2"}}})", "id"},
      {R"([{"a":1},{"b":2,"b":3}])", "b"},
      {R"({"escaped\u0041":1,"escapedA":2})", "escapedA"},
      {R"({"k":"line\nbreak","k":1})", "k"},
      {R"({"a":{"id":1},"b":{"id":2},"id":3})", ""},
      {R"([{"id":1},{"id":2}])", ""},
      {R"({"a":{"a":{"a":1}}})", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    if (c.key.empty()) {
      EXPECT_EQ(parseJsonWithUniqueKeys(c.text), Json::parse(c.text));
      continue;
    }
    try {
      (void)parseJsonWithUniqueKeys(c.text);
      ADD_FAILURE() << "read";
    } catch (const DuplicateJsonKey& refused) {
      EXPECT_EQ(refused.key(), c.key);
      EXPECT_EQ(std::string(refused.what()), "The key \"" + c.key + "\" is given twice");
    }
  }
  // Everything else is the library's, errors included.
  EXPECT_THROW((void)parseJsonWithUniqueKeys("[1e400]"), Json::out_of_range);
  EXPECT_THROW((void)parseJsonWithUniqueKeys(R"({"a":1,})"), Json::parse_error);
}

}  // namespace
}  // namespace tarvex
