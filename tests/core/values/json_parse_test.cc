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

}  // namespace
}  // namespace tarvex
