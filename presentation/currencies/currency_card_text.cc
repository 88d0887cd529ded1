// SPDX-License-Identifier: MIT
#include "presentation/currencies/currency_card_text.h"

#include "presentation/formatting/currency_formatter.h"

namespace tarvex {

// Builds the texts of a currency card and picks the currency the screen treats as its base, with
// codes in the card texts shown through shownCurrencyCode.
std::string shownCurrencyCode(std::string_view code) { return code == "ECU" ? "EUR" : std::string(code); }

std::optional<CurrencyViewModel> screenBaseCurrency(const std::vector<CurrencyViewModel>& currencies) {
  for (const CurrencyViewModel& currency : currencies)
    if (currency.isBase) return currency;
  // front() on an empty vector is undefined, so this test has to come before the fallback.
  if (currencies.empty()) return std::nullopt;
  return currencies.front();
}

std::string currencyCardTitle(const CurrencyViewModel& currency) {
  return currency.name + " (" + shownCurrencyCode(currency.code) + ")";
}

std::optional<std::string> currencyRateLine(const CurrencyViewModel& currency, std::string_view baseCode) {
  if (currency.isBase) return std::nullopt;
  const std::string code = shownCurrencyCode(currency.code);
  // A rate of 0 shows 0 as its inverse instead of infinity; a rate of 1.25 shows 0.8.
  const double inverse = currency.exchangeRate == 0 ? 0 : 1 / currency.exchangeRate;
  const std::string base(baseCode);
  return "1 " + code + " = " + CurrencyFormatter::formatRate(currency.exchangeRate) + " " + base + "  |  1 " + base +
         " = " + CurrencyFormatter::formatRate(inverse) + " " + code;
}

}  // namespace tarvex
