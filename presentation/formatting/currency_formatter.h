// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace tarvex {

struct Currency;
struct CurrencyViewModel;

/// @brief Prices, exchange rates and percentages as the screens show them,
/// and the factors between a currency and the base currency. An exchange rate
/// is the value of one unit of the currency in base units.
class CurrencyFormatter {
 public:
  /// One fixed style whatever the interface language: digits grouped by three
  /// with ",", "." as the decimal mark, exactly two decimals, a leading "-"
  /// for a negative value (1234.5 → "1,234.50"). Halves round away from zero.
  static std::string formatPrice(double value);
  /// A whole number as plain digits; otherwise four decimals without trailing
  /// zeros (0.027778 → "0.0278", 1.00004 → "1").
  static std::string formatRate(double value);
  /// One decimal, a trailing ".0" dropped (12.96 → "13", -0.04 → "-0"); no
  /// percent sign.
  static std::string formatPercent(double value);

  /// 1 for the same code, else the currency's rate.
  static double currencyToBase(const Currency& currency, const Currency& base);
  static double currencyToBase(const CurrencyViewModel& currency, const CurrencyViewModel& base);
  /// 1 for the same code, else 1 ÷ the currency's rate (0 for a rate of 0).
  static double baseToCurrency(const Currency& currency, const Currency& base);
  static double baseToCurrency(const CurrencyViewModel& currency, const CurrencyViewModel& base);
};

}  // namespace tarvex
