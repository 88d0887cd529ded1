// SPDX-License-Identifier: MIT
#include "presentation/currencies/currency_form_rules.h"

#include <gtest/gtest.h>

#include <limits>

#include "core/l10n/app_localizations.h"
#include "presentation/currencies/currency_card_text.h"

namespace tarvex {
namespace {

// Checks how a currency draft typed into the form is judged, turned into a stored currency and
// then shown on a card. The form takes the rate as units per one unit of the base, while storage
// keeps the inverse: 400 typed becomes 0.0025 stored, and the card prints both. A draft meets
// currencyFormError before currencyFromDraft trims and inverts it. Plain values go in and come
// out, with no database or container.
TEST(CurrencyFormRulesTest, ASaveIsRefusedByTheFirstRuleItBreaks) {
  using E = CurrencyFormError;
  struct Case {
    CurrencyDraft draft;
    bool isBase;
    std::optional<E> error;
  };
  // The blank code also lacks three letters yet is reported as missing, so that check comes first.
  // An empty rate passes because it is later stored as 1.0, and the base may carry rate 0. 1e400
  // does not fit a double and is refused like a zero rate.
  const std::vector<Case> cases = {
      {{"usd ", "Dólar", "", "$"}, false, std::nullopt},
      {{"  ", "Dólar", "1", "$"}, false, E::codeRequired},
      {{"US", "Dólar", "1", "$"}, false, E::codeNotThreeLetters},
      {{"USDT", "Tether", "1", "$"}, false, E::codeNotThreeLetters},
      {{"U1D", "Dólar", "1", "$"}, false, E::codeNotThreeLetters},
      {{"ÉUR", "Euro", "1", "€"}, false, E::codeNotThreeLetters},
      {{"USD", " D ", "1", "$"}, false, E::nameTooShort},
      {{"USD", "Dó", "1", "$"}, false, std::nullopt},
      {{"USD", "Dólar", "1", "  "}, false, E::symbolRequired},
      {{"CUP", "Peso", "0", "$"}, false, E::rateNotPositive},
      {{"CUP", "Peso", "0.00000000", "$"}, false, E::rateNotPositive},
      {{"CUP", "Peso", "0", "$"}, true, std::nullopt},
      {{"CUP", "Peso", "1e400", "$"}, false, E::rateNotPositive},
  };
  for (const Case& c : cases)
    EXPECT_EQ(currencyFormError(c.draft, c.isBase), c.error) << c.draft.code << " / " << c.draft.rateText;
  EXPECT_EQ(currencyFormErrorText(*lookupAppLocalizations(Locale("en")), E::codeNotThreeLetters), "Code must be 3 uppercase letters");
}

TEST(CurrencyFormRulesTest, TheRateFieldShowsTheInverseOfTheStoredRate) {
  EXPECT_EQ(rateFieldStart(std::nullopt), "1.0");
  EXPECT_EQ(rateFieldStart(Currency{.exchangeRate = 0.0025}), "400.00000000");
  // A stored 0 has no inverse, so the field falls back to the text a new currency starts with.
  EXPECT_EQ(rateFieldStart(Currency{.exchangeRate = 0}), "1.0");

  const Currency peso = currencyFromDraft({" cup ", " Peso cubano ", "400", " $ "}, std::nullopt, "new-id");
  EXPECT_EQ(peso, (Currency{.id = "new-id", .code = "CUP", .name = "Peso cubano", .exchangeRate = 0.0025, .symbol = "$",
                            .isBase = false}));
  EXPECT_EQ(currencyFromDraft({"EUR", "Euro", "", "€"}, std::nullopt, "e").exchangeRate, 1.0);
  // The base always stores 1 and keeps its id and flag.
  const Currency base{.id = "usd", .code = "USD", .name = "Dólar", .exchangeRate = 1, .symbol = "$", .isBase = true};
  // The typed 7 would store 1/7 for another currency; here the existing base wins and the passed
  // id goes unused.
  EXPECT_EQ(currencyFromDraft({"USD", "US Dollar", "7", "US$"}, base, "ignored"),
            (Currency{.id = "usd", .code = "USD", .name = "US Dollar", .exchangeRate = 1, .symbol = "US$", .isBase = true}));
}

TEST(CurrencyCardTextTest, CardsShowTheRateBothWaysAndTheEuroUnderItsName) {
  const CurrencyViewModel peso{"cup", "CUP", "Peso", 0.0025, "$", false};
  EXPECT_EQ(currencyRateLine(peso, "USD"), "1 CUP = 0.0025 USD  |  1 USD = 400 CUP");
  // ECU is shown as EUR on the card's own side, while the base code passed in is printed as given.
  // 1 / 1.08 = 0.92592..., cut to four decimals.
  EXPECT_EQ(currencyRateLine(CurrencyViewModel{"e", "ECU", "Euro", 1.08, "€", false}, "ECU"),
            "1 EUR = 1.08 ECU  |  1 ECU = 0.9259 EUR");
  EXPECT_EQ(currencyRateLine(CurrencyViewModel{"z", "ZZZ", "Zero", 0, "$", false}, "USD"),
            "1 ZZZ = 0 USD  |  1 USD = 0 ZZZ");
  EXPECT_EQ(currencyRateLine(CurrencyViewModel{"usd", "USD", "Dólar", 1, "$", true}, "USD"), std::nullopt);
  EXPECT_EQ(currencyCardTitle(CurrencyViewModel{"e", "ECU", "Euro", 1.08, "€", false}), "Euro (EUR)");

  const std::vector<CurrencyViewModel> noBase = {peso, {"eur", "EUR", "Euro", 1.1, "€", false}};
  // With no currency marked as base the first in the list stands in, whatever its rate.
  EXPECT_EQ(screenBaseCurrency(noBase)->id, "cup");
  EXPECT_EQ(screenBaseCurrency({peso, {"usd", "USD", "Dólar", 1, "$", true}})->id, "usd");
  EXPECT_EQ(screenBaseCurrency({}), std::nullopt);
}

}  // namespace
}  // namespace tarvex
