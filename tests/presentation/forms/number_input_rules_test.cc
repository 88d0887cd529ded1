// SPDX-License-Identifier: MIT
#include "presentation/forms/number_input_rules.h"

#include <gtest/gtest.h>

namespace tarvex {
namespace {

TEST(NumberInputFilter, KeepsTheLongestValidBeginning) {
  struct Case {
    const char* previous;
    const char* next;
    const char* text;
    std::size_t cursor;
  };
  const Case cases[] = {
      {"12.34", "12.345", "12.34", 5},  // a third decimal is dropped
      {"1.2", "1.2.", "1.2", 3},        // a second point stops the text
      {"1.2", "1.2.3", "1.2", 3},
      {"", ".", "0.", 2},               // a lone point
      {"", "a12", "", 0},               // a leading letter empties the field
      {"5", "-5", "", 0},
      {"", ",5", "", 0},
      {"1", "1,5", "1", 1},             // a comma is no decimal mark
      {"12", "1x2", "1", 1},            // everything after a refused character goes
      {"0.", ".", "0.", 2},             // deleting the 0 of "0."
      {"", ".75", ".75", 3},
      {"", "007", "007", 3},
      {"3", "", "", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(filterNumberInput(c.previous, c.next), (NumberInputText{c.text, c.cursor}))
        << "'" << c.previous << "' -> '" << c.next << "'";
  }
}

TEST(NumberInputFilter, KeepsTheCursorOfAnEditInsideTheText) {
  // "5" typed after the first digit of "12.3": the cursor stays after it.
  EXPECT_EQ(filterNumberInput("12.3", "152.3", 2), (NumberInputText{"152.3", 2}));
  // Whole-number fields take no point.
  EXPECT_EQ(filterNumberInput("4", "4.", 2, 0), (NumberInputText{"4", 1}));
  EXPECT_EQ(filterNumberInput("", ".", 1, 0), (NumberInputText{"", 0}));
}

TEST(NumberInputText, ConvertsBetweenTextAndValue) {
  EXPECT_EQ(parseNumberInput(""), std::nullopt);
  EXPECT_EQ(parseNumberInput("0."), 0.0);
  EXPECT_EQ(parseNumberInput("12.34"), 12.34);
  EXPECT_EQ(parseNumberInput(".5"), 0.5);
  EXPECT_EQ(formatNumberInput(3.5), "3.5");
  EXPECT_EQ(formatNumberInput(1.0), "1");
  EXPECT_EQ(formatNumberInput(2.25), "2.25");
  EXPECT_EQ(formatNumberInput(0.1 + 0.2), "0.3");
  EXPECT_EQ(formatNumberInput(12LL), "12");
}

TEST(NumberInputSteps, IncrementAndDecrementWholeAndRealValues) {
  EXPECT_EQ(incrementNumber(std::optional<double>{}), 1.0);
  EXPECT_EQ(incrementNumber(std::optional<double>{2.5}), 3.5);
  EXPECT_EQ(incrementNumber(std::optional<double>{0.1}), 1.1);
  EXPECT_EQ(incrementNumber(std::optional<long long>{4}), 5);
  EXPECT_EQ(incrementNumber(std::optional<long long>{}), 1);

  EXPECT_EQ(decrementNumber(std::optional<double>{}), 1.0);
  EXPECT_EQ(decrementNumber(std::optional<double>{0.0}), 0.0);
  EXPECT_EQ(decrementNumber(std::optional<double>{3.0}), 2.0);
  EXPECT_EQ(decrementNumber(std::optional<double>{1.2}), 0.2);
  EXPECT_EQ(decrementNumber(std::optional<double>{0.5}), 0.0);  // never below zero
  EXPECT_EQ(decrementNumber(std::optional<long long>{3}), 2);
  EXPECT_EQ(decrementNumber(std::optional<long long>{0}), 0);
  EXPECT_EQ(decrementNumber(std::optional<long long>{}), 1);
}

}  // namespace
}  // namespace tarvex
