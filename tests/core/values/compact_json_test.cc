// SPDX-License-Identifier: MIT
#include "core/values/compact_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace tarvex {
namespace {

using Json = nlohmann::ordered_json;

std::string libraryText(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// Stored change-log payloads and frames keep their bytes: the text is the
// library's own for every kind of value, texts to escape or to mend included.
TEST(CompactJsonTest, WritesTheLibrarysBytes) {
  const std::vector<Json> values = {
      nullptr,
      true,
      false,
      0,
      -1,
      std::numeric_limits<std::int64_t>::min(),
      std::numeric_limits<std::uint64_t>::max(),
      2.0,
      0.1,
      -0.0,
      1e300,
      5e-324,
      123456789.125,
      std::nan(""),
      std::numeric_limits<double>::infinity(),
      "",
      "Ingrediente café",
      "emoji \xF0\x9F\x98\x80 and \xE2\x82\xAC",
      "quote \" backslash \\ slash /",
      "line\nbreak\ttab\x01\x1F",
      "\x7F delete stays",
      "bad \xC3 tail",
      "overlong \xC0\xAF",
      "surrogate \xED\xA0\x80",
      "beyond \xF4\x90\x80\x80",
      "cut \xE2\x82",
      Json::array(),
      Json::object(),
      Json::binary({1, 2, 3}),
      Json{{"id", "p1"}, {"name", "Pan dulce"}, {"price", 2.5}, {"stock", -3}, {"image", nullptr},
           {"tags", Json::array({"a", 1, 1.5, Json::object({{"k\"ey", "v\xC3\xA9"}})})}},
  };
  for (const Json& value : values) {
    EXPECT_EQ(compactJson(value), libraryText(value)) << libraryText(value);
  }
}

// Long texts are looked at eight bytes at a time: a byte to escape or to
// mend is found in every place of a word, and after it.
TEST(CompactJsonTest, FindsWhatToEscapeAnywhereInALongText) {
  const std::vector<std::string> specials = {"\"", "\\", "\x01", "\x1F", "\x7F", " ", "\xC3\xA9", "\xC3", "\xFF"};
  for (const std::string& special : specials) {
    for (std::size_t at = 0; at <= 17; ++at) {
      std::string text = "abcdefghijklmnopq";
      text.insert(at, special);
      EXPECT_EQ(compactJson(Json(text)), libraryText(Json(text))) << "at " << at;
    }
  }
}

TEST(CompactJsonTest, AppendsAfterWhatIsThere) {
  std::string out = "x=";
  appendCompactJson(out, Json{{"a", 1}, {"b", "\xFF"}});
  EXPECT_EQ(out, "x=" + libraryText(Json{{"a", 1}, {"b", "\xFF"}}));
}

}  // namespace
}  // namespace tarvex
