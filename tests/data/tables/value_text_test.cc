// SPDX-License-Identifier: MIT
#include "data/tables/value_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "data/enums/movement_type.h"
#include "data/enums/user_role.h"

namespace tarvex {
namespace {

// Fixes the text that values take, doubles first and then optionals, booleans, enums and byte
// lists. The results are compared as exact strings, so a change of notation fails here even where
// the number would read back the same.
TEST(ShortestDoubleText, WritesTheShortestRoundTripForm) {
  // The pairs near the limits mark where the notation changes: 0.000001 and 1e20 are still written
  // out in full, 1e-7 and 1e21 take an exponent. Whole numbers keep ".0", and zero keeps its sign.
  const std::pair<double, const char*> cases[] = {
      {5.0, "5.0"},       {1.0, "1.0"},         {0.1, "0.1"},
      {16.0, "16.0"},     {-2.5, "-2.5"},       {0.0, "0.0"},
      {-0.0, "-0.0"},     {123456.789, "123456.789"}, {0.000001, "0.000001"},
      {1e-7, "1e-7"},     {1.5e-7, "1.5e-7"},   {1e21, "1e+21"},
      {1.5e22, "1.5e+22"}, {1e20, "100000000000000000000.0"}, {0.1 + 0.2, "0.30000000000000004"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {std::numeric_limits<double>::infinity(), "Infinity"},
      {-std::numeric_limits<double>::infinity(), "-Infinity"},
  };
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(shortestDoubleText(value), text) << text;
  }
}

TEST(ValueText, WritesEachKindAsTheTextFormsShowIt) {
  EXPECT_EQ(valueText(std::optional<std::string>()), "null");
  EXPECT_EQ(valueText(std::optional<std::int64_t>(-3)), "-3");
  EXPECT_EQ(valueText(true), "true");
  EXPECT_EQ(valueText(MovementType::in_), "MovementType.in_");
  EXPECT_EQ(valueText(std::optional<UserRole>(UserRole::areaWorker)), "UserRole.areaWorker");
  // Bytes are written as decimal numbers, and an empty entry keeps its place as "[]".
  EXPECT_EQ(valueText(std::vector<Bytes>{{1, 2}, {}, {255}}), "[[1, 2], [], [255]]");
}

}  // namespace
}  // namespace tarvex
