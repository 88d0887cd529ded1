// SPDX-License-Identifier: MIT
#include "presentation/currency/currency_equivalence.h"

#include <algorithm>

#include "presentation/formatting/currency_formatter.h"

namespace tarvex {
namespace {

// Converts base amounts into other currencies, formats amounts and rates, and works out where the
// pop-over showing them fits on the screen. The functions share no state: each takes the currency
// list or the measurements it needs and returns plain values. Lists may lack a marked base or the
// wanted code, in which case the first currency stands in, and so empty lists are dealt with
// before that fallback.
constexpr int kCurrencyScreenMargin = 8;
constexpr int kCurrencyCardLeastHeight = 80;
constexpr int kCurrencyCardMostHeight = 360;

}  // namespace

std::string baseCurrencyCode(const std::optional<CurrencyViewModel>& base) {
  return base ? base->code : std::string(kFallbackBaseCode);
}

// An empty list gives false.
bool hasOtherCurrencies(const std::vector<CurrencyViewModel>& currencies, const std::string& baseCode) {
  return std::any_of(currencies.begin(), currencies.end(),
                     [&](const CurrencyViewModel& currency) { return currency.code != baseCode; });
}

std::string currencyAmountText(double amount, const std::string& prefix, bool appendCode,
                               const std::string& baseCode) {
  std::string text = prefix + CurrencyFormatter::formatPrice(amount);
  if (appendCode) text += " " + baseCode;
  return text;
}

std::vector<CurrencyEquivalence> currencyEquivalences(double amount, const std::vector<CurrencyViewModel>& currencies,
                                                      const std::string& code) {
  std::vector<CurrencyEquivalence> rows;
  if (currencies.empty()) return rows;
  auto reference = std::find_if(currencies.begin(), currencies.end(),
                                [&](const CurrencyViewModel& currency) { return currency.code == code; });
  // Falls back to the first currency when no code matches, which relies on the empty list having
  // returned above.
  const std::string& referenceCode = reference != currencies.end() ? reference->code : currencies.front().code;
  for (const CurrencyViewModel& currency : currencies) {
    if (currency.code == code) continue;
    double converted = 0;
    // Reached only when code is not in the list, as a match would have been skipped just above.
    // For 10 with "USD" missing from a list of EUR and then VES at 0.0025, EUR shows 10 and VES
    // 4000.
    if (currency.code == referenceCode)
      converted = amount;
    else if (currency.exchangeRate != 0)
      converted = amount / currency.exchangeRate;
    rows.push_back({currency, converted});
  }
  return rows;
}

std::optional<CurrencyRatesTable> currencyRatesTable(const std::vector<CurrencyViewModel>& currencies) {
  if (currencies.size() < 2) return std::nullopt;
  auto marked = std::find_if(currencies.begin(), currencies.end(),
                             [](const CurrencyViewModel& currency) { return currency.isBase; });
  const CurrencyViewModel& base = marked != currencies.end() ? *marked : currencies.front();
  CurrencyRatesTable table{base.code, {}};
  for (const CurrencyViewModel& currency : currencies) {
    // The test is on the mark, not on the chosen base, so a first currency standing in for an
    // unmarked base still gets a row of its own.
    if (currency.isBase) continue;
    table.rows.push_back(
        {currency.code, currency.name,
         CurrencyFormatter::formatRate(CurrencyFormatter::baseToCurrency(currency, base)) + " " + currency.code,
         CurrencyFormatter::formatRate(CurrencyFormatter::currencyToBase(currency, base)) + " " + base.code});
  }
  // Happens when all the currencies are marked as base.
  if (table.rows.empty()) return std::nullopt;
  return table;
}

CurrencyPopoverPlacement currencyPopoverPlacement(int anchorX, int anchorY, int anchorHeight, int screenWidth,
                                                  int screenHeight) {
  const int spaceBelow = screenHeight - (anchorY + anchorHeight) - kCurrencyPopoverGap;
  const int spaceAbove = anchorY - kCurrencyPopoverGap;
  // A tie opens below. On a screen 800 high with an anchor at 600 and 40 high, 154 remain below
  // and 594 above, so the card opens above.
  const bool below = spaceBelow >= spaceAbove;
  // In that example 594 less the margin of 8 is 586, cut to 360. The lower bound holds even when
  // less room is left.
  const int maxHeight = std::clamp((below ? spaceBelow : spaceAbove) - kCurrencyScreenMargin,
                                   kCurrencyCardLeastHeight, kCurrencyCardMostHeight);
  // lowest and highest are the offsets that put the card at the left and right margins. With a
  // screen 400 wide and an anchor at 300 they are -292 and -188, so the offset becomes -188 and
  // the card covers 112 to 392.
  const int lowest = kCurrencyScreenMargin - anchorX;
  const int highest = screenWidth - kCurrencyScreenMargin - anchorX - kCurrencyCardWidth;
  // std::clamp is undefined when its bounds are crossed, which happens on screens narrower than
  // 296, the card plus both margins. There the card is centred instead: at a width of 200 it
  // starts at -40 and sticks out equally on both sides.
  const int offsetX = lowest <= highest ? std::clamp(0, lowest, highest)
                                        : (screenWidth - kCurrencyCardWidth) / 2 - anchorX;
  return {below, maxHeight, offsetX};
}

}  // namespace tarvex
