// SPDX-License-Identifier: MIT
#include "presentation/formatting/currency_formatter.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/l10n/app_localizations.h"
#include "data/tables/currencies.h"
#include "presentation/formatting/stock_quantity_format.h"
#include "repositories/currencies/currency_view_model.h"

namespace tarvex {
namespace {

struct FormatCase {
  double value;
  const char* text;
};

TEST(CurrencyFormatter, PricesKeepOneStyleInEveryLanguage) {
  // 2.675 is stored slightly below its decimal value and must still give 2.68. 999.995 carries
  // into a new thousands group. A small negative keeps its sign when it rounds to zero, but
  // negative zero itself has none.
  const std::vector<FormatCase> cases{
      {1234.5, "1,234.50"},     {0, "0.00"},          {-5, "-5.00"},      {1234567.891, "1,234,567.89"},
      {999.995, "1,000.00"},    {2.675, "2.68"},      {0.1 + 0.2, "0.30"}, {-0.001, "-0.00"},
      {-0.0, "0.00"},           {100, "100.00"},      {1e15, "1,000,000,000,000,000.00"}};
  // Neither the messages' default locale nor the C library's decides the marks.
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  // Copied at once, because a later setlocale call may overwrite the text the pointer refers to.
  const std::string savedNumeric = previous ? previous : "C";
  // German numbers use a decimal comma, so a formatter that followed the C library would fail the
  // table.
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  for (const auto& language : {"es", "en", "fr", "it", "pt", "ru", "ja", "zh", "de"}) {
    setDefaultLocaleName(language);
    for (const auto& c : cases) EXPECT_EQ(CurrencyFormatter::formatPrice(c.value), c.text) << language << " " << c.value;
  }
  // Both locales are process-wide and are put back for the tests that run afterwards.
  clearDefaultLocaleName();
  std::setlocale(LC_NUMERIC, savedNumeric.c_str());
}

TEST(CurrencyFormatter, RatesArePlainWholesOrUpToFourDecimals) {
  // Trailing zeros go after rounding to four places: 1.00004 becomes 1.0000 and then 1. Large
  // values are written out without an exponent.
  const std::vector<FormatCase> cases{{1, "1"},         {36.5, "36.5"},   {0.027778, "0.0278"}, {1.00004, "1"},
                                      {2.50000, "2.5"}, {0.00001, "0"},   {36000, "36000"},     {0.00005, "0.0001"},
                                      {-2.25, "-2.25"}, {1e20, "100000000000000000000"}};
  for (const auto& c : cases) EXPECT_EQ(CurrencyFormatter::formatRate(c.value), c.text) << c.value;
  EXPECT_EQ(CurrencyFormatter::formatRate(std::numeric_limits<double>::infinity()), "∞");
  EXPECT_EQ(CurrencyFormatter::formatRate(std::nan("")), "NaN");
}

TEST(CurrencyFormatter, PercentsHaveOneDecimalUnlessItIsZero) {
  // The decimal is judged after rounding: 12.96 becomes 13.0 and prints as 13.
  const std::vector<FormatCase> cases{{12.0, "12"}, {12.34, "12.3"}, {12.96, "13"}, {-0.04, "-0"},
                                      {0, "0"},     {12.25, "12.3"}, {-7.5, "-7.5"}};
  for (const auto& c : cases) EXPECT_EQ(CurrencyFormatter::formatPercent(c.value), c.text) << c.value;
}

TEST(CurrencyFormatter, FactorsBetweenACurrencyAndTheBaseGoByCode) {
  Currency base;
  base.code = "USD";
  base.exchangeRate = 1;
  Currency bolivar;
  bolivar.code = "VES";
  bolivar.exchangeRate = 0.025;  // one bolívar is worth 0.025 dollars
  Currency sameCode = base;
  sameCode.exchangeRate = 3;  // a second row of the base's code is the base
  Currency unpriced;
  unpriced.code = "EUR";
  unpriced.exchangeRate = 0;

  EXPECT_DOUBLE_EQ(CurrencyFormatter::currencyToBase(bolivar, base), 0.025);
  // The inverse of the rate: 1 / 0.025 = 40.
  EXPECT_DOUBLE_EQ(CurrencyFormatter::baseToCurrency(bolivar, base), 40);
  EXPECT_DOUBLE_EQ(CurrencyFormatter::currencyToBase(sameCode, base), 1);
  EXPECT_DOUBLE_EQ(CurrencyFormatter::baseToCurrency(sameCode, base), 1);
  EXPECT_DOUBLE_EQ(CurrencyFormatter::currencyToBase(unpriced, base), 0);
  // A rate of zero gives 0 in this direction too, instead of a division by zero.
  EXPECT_DOUBLE_EQ(CurrencyFormatter::baseToCurrency(unpriced, base), 0);

  EXPECT_DOUBLE_EQ(CurrencyFormatter::baseToCurrency(CurrencyViewModel::fromCurrency(bolivar),
                                                     CurrencyViewModel::fromCurrency(base)),
                   40);
}

TEST(StockQuantityFormat, CutsToHundredthsWithoutLosingOneToBinaryRounding) {
  // The cut goes towards minus infinity, so -1.234 gives -1.24. 0.29 * 100 is 28.999999999999996
  // in binary and a bare floor would lose a hundredth; for the same reason -0.0000001 counts as 0,
  // while -0.001 is large enough to give -0.01.
  const std::vector<FormatCase> cases{
      {5, "5"},          {2.5, "2.50"},      {2.999, "2.99"},   {-1.234, "-1.24"}, {0.999, "0.99"},
      {0.29, "0.29"},    {2.3, "2.30"},      {1.15, "1.15"},    {4.35, "4.35"},    {0.57, "0.57"},
      {2.3 - 0.01, "2.29"}, {0.1 + 0.2, "0.30"}, {-0.29, "-0.29"}, {-2, "-2"},     {0, "0"},
      {-0.0, "0"},       {-0.0000001, "0"},  {-0.001, "-0.01"}, {1e9 + 0.5, "1000000000.50"}};
  for (const auto& c : cases) EXPECT_EQ(formatStockQuantity(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace tarvex
