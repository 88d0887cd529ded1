// SPDX-License-Identifier: MIT
#include "presentation/currency/currency_equivalence.h"

#include <gtest/gtest.h>

namespace tarvex {
namespace {

// Checks the conversions shown around an amount: what it is worth in the other currencies, how it
// is written, the table of rates and where the popover opens. A rate is the value of one unit in
// the base currency, so an amount in the base is divided by it, and a rate of 0 yields 0 instead
// of an infinite result. Lists without a marked base use their first entry. The currencies are
// built by money, which derives id and name from the code so that expected rows can be written by
// hand.
CurrencyViewModel money(std::string code, double rate, bool isBase = false) {
  return {.id = code + "-id", .code = code, .name = code + " name", .exchangeRate = rate, .symbol = "", .isBase = isBase};
}

TEST(CurrencyEquivalences, OneRowPerOtherCurrencyWithTheAmountDividedByItsRate) {
  struct Case {
    const char* what;
    std::vector<CurrencyViewModel> currencies;
    std::string code;
    std::vector<std::pair<std::string, double>> rows;
  };
  // When the code is not listed, the first currency stands in for it and its rate is not applied:
  // EUR at rate 2 stays 100, not 50. COP is still divided by its own rate alone, 100 / 0.5 = 200.
  const Case cases[] = {
      {"base left out", {money("USD", 1, true), money("VES", 0.0025)}, "USD", {{"VES", 40000}}},
      {"rate 0 gives 0", {money("USD", 1, true), money("EUR", 0)}, "USD", {{"EUR", 0}}},
      {"list order kept", {money("EUR", 1.1), money("USD", 1, true), money("COP", 0.00025)}, "USD",
       {{"EUR", 100 / 1.1}, {"COP", 400000}}},
      {"code not listed: every currency, the first unchanged",
       {money("EUR", 2), money("COP", 0.5)}, "USD", {{"EUR", 100}, {"COP", 200}}},
      {"nothing to convert to", {money("USD", 1, true)}, "USD", {}},
  };
  for (const Case& c : cases) {
    const auto rows = currencyEquivalences(100, c.currencies, c.code);
    // A wrong count must stop the test here, because the loop below indexes the expected rows with
    // the same i.
    ASSERT_EQ(rows.size(), c.rows.size()) << c.what;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].currency.code, c.rows[i].first) << c.what;
      EXPECT_NEAR(rows[i].amount, c.rows[i].second, 1e-9) << c.what;
    }
  }
  EXPECT_TRUE(currencyEquivalences(100, {}, "USD").empty());
}

TEST(CurrencyAmountText, PrefixPriceAndTheBaseCodeOrItsFallback) {
  EXPECT_EQ(currencyAmountText(1234.5, "$", false, "VES"), "$1,234.50");
  // The prefix is placed in front as it is and the number keeps its own sign, so both minus signs
  // appear.
  EXPECT_EQ(currencyAmountText(-3, "-$", true, "EUR"), "-$-3.00 EUR");
  EXPECT_EQ(currencyAmountText(0, "", true, baseCurrencyCode(std::nullopt)), "0.00 USD");
  EXPECT_EQ(baseCurrencyCode(money("COP", 1, true)), "COP");

  EXPECT_FALSE(hasOtherCurrencies({money("USD", 1, true)}, "USD"));
  EXPECT_FALSE(hasOtherCurrencies({}, "USD"));
  EXPECT_TRUE(hasOtherCurrencies({money("USD", 1, true), money("VES", 0.0025)}, "USD"));
  EXPECT_TRUE(hasOtherCurrencies({money("EUR", 1, true)}, "USD"));  // while the base is still loading
}

TEST(CurrencyRatesTable, RatesBothWaysAgainstTheBase) {
  // Each row holds the inverse and then the stored rate: BRL at 4 gives 1 / 4 = 0.25 BRL for one
  // USD, and 4 USD for one BRL.
  const auto table = currencyRatesTable({money("USD", 1, true), money("VES", 0.0025), money("BRL", 4), money("ARS", 0)});
  ASSERT_TRUE(table);
  EXPECT_EQ(table->baseCode, "USD");
  const std::vector<CurrencyRateRow> expected{
      {"VES", "VES name", "400 VES", "0.0025 USD"},
      {"BRL", "BRL name", "0.25 BRL", "4 USD"},
      {"ARS", "ARS name", "0 ARS", "0 USD"},
  };
  EXPECT_EQ(table->rows, expected);

  // No base marked: the first is the base and is listed too, at 1 both ways.
  const auto unmarked = currencyRatesTable({money("USD", 1), money("VES", 0.0025)});
  ASSERT_TRUE(unmarked);
  EXPECT_EQ(unmarked->baseCode, "USD");
  ASSERT_EQ(unmarked->rows.size(), 2u);
  EXPECT_EQ(unmarked->rows[0], (CurrencyRateRow{"USD", "USD name", "1 USD", "1 USD"}));

  EXPECT_FALSE(currencyRatesTable({}));
  EXPECT_FALSE(currencyRatesTable({money("USD", 1, true)}));
  // Rows leave out whatever is flagged as base, not just the one chosen as base, so two flagged
  // currencies leave nothing to show and there is no table.
  EXPECT_FALSE(currencyRatesTable({money("USD", 1, true), money("EUR", 1, true)}));  // no one to list
  EXPECT_EQ(currencyRatesTable({money("USD", 1, true), money("VES", 0.0025)})->rows.size(), 1u);
}

TEST(CurrencyPopoverPlacement, OpensOnTheRoomierSideKeepingEightPixelsToTheEdges) {
  struct Case {
    const char* what;
    int ax, ay, h, width, height;
    CurrencyPopoverPlacement placement;
  };
  // The numbers fit a popover 280 wide. At the right edge 900 - 188 = 712, and 712 + 280 = 992,
  // eight short of 1000. In a window of 250 the left edge is (250 - 280) / 2 = -15, which is 55
  // left of 40. In the last case 300 above beats 180 below, and 300 - 14 = 286 stays under the cap
  // of 360.
  const Case cases[] = {
      {"near the bottom opens above, clamped to 360", 100, 680, 20, 1000, 800, {false, 360, 0}},
      {"near the top opens below", 100, 40, 20, 1000, 800, {true, 360, 0}},
      {"equal room opens below", 100, 390, 20, 1000, 800, {true, 360, 0}},
      {"a small window keeps at least 80", 10, 30, 20, 400, 100, {true, 80, 0}},
      {"at the right edge moves left", 900, 100, 20, 1000, 800, {true, 360, -188}},
      {"at the left edge moves right", 2, 100, 20, 1000, 800, {true, 360, 6}},
      {"too narrow a screen centres it", 40, 100, 20, 250, 800, {true, 360, -55}},
      {"no anchor", 0, 0, 0, 1000, 800, {true, 360, 8}},
      {"room above less the margin", 100, 300, 20, 1000, 500, {false, 286, 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(currencyPopoverPlacement(c.ax, c.ay, c.h, c.width, c.height), c.placement) << c.what;
}

}  // namespace
}  // namespace tarvex
