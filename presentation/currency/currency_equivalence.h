// SPDX-License-Identifier: MIT
#pragma once
// What an amount in the base currency comes to in the other currencies, the
// text an amount is shown with, and the table of exchange rates. A currency's
// exchange rate is the value of one of its units in base units, so an amount
// in base units is amount ÷ rate units of that currency.

#include <optional>
#include <string>
#include <vector>

#include "repositories/currencies/currency_view_model.h"

namespace tarvex {

/// The code shown while the base currency is loading, failed or missing.
inline constexpr const char* kFallbackBaseCode = "USD";

/// The base currency's code, or the fallback.
std::string baseCurrencyCode(const std::optional<CurrencyViewModel>& base);
/// True when some currency has a code other than the base code.
bool hasOtherCurrencies(const std::vector<CurrencyViewModel>& currencies, const std::string& baseCode);

/// The prefix (when not empty), the formatted price and, with `appendCode`,
/// a blank and the base code.
std::string currencyAmountText(double amount, const std::string& prefix, bool appendCode,
                               const std::string& baseCode);

struct CurrencyEquivalence {
  CurrencyViewModel currency;
  double amount = 0;
  bool operator==(const CurrencyEquivalence&) const = default;
};

/// One row per currency whose code is not `code`, in list order. The reference
/// currency is the first with that code, else the first of the list; its row
/// (only when `code` is not in the list) shows the amount itself, every other
/// one the amount ÷ its rate, 0 for a rate of 0.
std::vector<CurrencyEquivalence> currencyEquivalences(double amount, const std::vector<CurrencyViewModel>& currencies,
                                                      const std::string& code);

struct CurrencyRateRow {
  std::string code;
  std::string name;
  /// What one base unit comes to: "400 VES".
  std::string perBaseUnit;
  /// What one unit of the currency comes to in base units: "0.0025 USD".
  std::string inBaseUnits;
  bool operator==(const CurrencyRateRow&) const = default;
};

struct CurrencyRatesTable {
  std::string baseCode;
  std::vector<CurrencyRateRow> rows;
  bool operator==(const CurrencyRatesTable&) const = default;
};

/// The rates against the base (the first currency marked as base, else the
/// first currency), one row per currency not marked as base, in row order;
/// none with fewer than two currencies or no such row.
std::optional<CurrencyRatesTable> currencyRatesTable(const std::vector<CurrencyViewModel>& currencies);

/// Where the equivalence pop-over opens against its anchor (logical pixels:
/// the anchor's top-left corner and height on a screen `screenWidth` ×
/// `screenHeight`; an absent anchor counts as 0, 0, 0).
struct CurrencyPopoverPlacement {
  bool below = true;
  /// The card's greatest height, 80…360.
  int maxHeight = 0;
  /// From the anchor's left edge to the card's.
  int offsetX = 0;
  bool operator==(const CurrencyPopoverPlacement&) const = default;
};

inline constexpr int kCurrencyCardWidth = 280;
inline constexpr int kCurrencyPopoverGap = 6;

CurrencyPopoverPlacement currencyPopoverPlacement(int anchorX, int anchorY, int anchorHeight, int screenWidth,
                                                  int screenHeight);

}  // namespace tarvex
