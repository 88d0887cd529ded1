// SPDX-License-Identifier: MIT
#include "data/sqlite/taken_code.h"
#include "data/utils/optional_code.h"

#include <gtest/gtest.h>

namespace tarvex {
namespace {

// Checks that a code comes back trimmed, or as null when nothing but blanks is left, for plain
// strings and optionals alike.
TEST(NormalizeOptionalCode, BlankCodesBecomeNull) {
  EXPECT_EQ(normalizeOptionalCode(std::optional<std::string>()), std::nullopt);
  EXPECT_EQ(normalizeOptionalCode(""), std::nullopt);
  EXPECT_EQ(normalizeOptionalCode(" \t\n "), std::nullopt);
  // The no-break space and the ideographic space count as blanks too, not just the ASCII ones.
  EXPECT_EQ(normalizeOptionalCode("\u00a0\u3000"), std::nullopt);
}

TEST(NormalizeOptionalCode, CodesComeBackTrimmedOnlyAtTheEnds) {
  EXPECT_EQ(normalizeOptionalCode("  7501234 \r\n"), "7501234");
  // The blanks inside a code belong to it and stay.
  EXPECT_EQ(normalizeOptionalCode(std::optional<std::string>(" AB C ")), "AB C");
  EXPECT_EQ(normalizeOptionalCode("\u00a0caf\u00e9\u00a0"), "caf\u00e9");
  EXPECT_EQ(normalizeOptionalCode("X"), "X");
}

}  // namespace
}  // namespace tarvex
