// SPDX-License-Identifier: MIT
#include "core/utils/utf16_length.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvex {
namespace {

TEST(Utf16LengthTest, CountsAsUtf16DoesAcrossEightByteSteps) {
  const std::string ascii17(17, 'a');
  const struct {
    std::string text;
    std::size_t units;
  } cases[] = {
      {"", 0},
      {"abc", 3},
      {ascii17, 17},
      {"\xc3\xb1", 1},                                // ñ
      {"\xe2\x82\xac", 1},                            // €
      {"\xf0\x9f\x8d\xb0", 2},                        // a pair of surrogates
      {"abcdefg\xc3\xb1" "abcdefg", 15},              // ñ across the first step's end
      {"abcdef\xf0\x9f\x8d\xb0" "abcdefgh", 16},      // the pair across it
      {ascii17 + "\xe2\x82\xac" + ascii17, 35},
      {"\xff\xfe" "abcdefgh", 10},                    // malformed bytes count one each
      {"\x80\x80" "abcdefgh", 8},                     // stray continuation bytes count none
  };
  for (const auto& [text, units] : cases) EXPECT_EQ(utf16Length(text), units) << text;
}

}  // namespace
}  // namespace tarvex
