// SPDX-License-Identifier: MIT
#include "data/utils/lower_case.h"

#include <gtest/gtest.h>

namespace tarvex {
namespace {

// Checks lowerCase on accented letters, on empty text and on text that is not valid UTF-8.
TEST(LowerCase, LowersUnicodeLettersAndOnlyAsciiOnesOfInvalidText) {
  EXPECT_EQ(lowerCase("ÁLVARO Ñandú"), "álvaro ñandú");
  EXPECT_EQ(lowerCase(""), "");
  // The literals are split because "\xffC" would take the C as another hex digit.
  EXPECT_EQ(lowerCase("AB\xff" "C"), "ab\xff" "c");
}

}  // namespace
}  // namespace tarvex
