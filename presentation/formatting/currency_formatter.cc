// SPDX-License-Identifier: MIT
#include "presentation/formatting/currency_formatter.h"

#include <cmath>

#include "data/tables/currencies.h"
#include "core/values/decimal_digits.h"
#include "core/values/price_text.h"
#include "repositories/currencies/currency_view_model.h"

namespace tarvex {
namespace {

// Formats rates and percentages through decimal digits and derives the factors between a currency
// and the base. The overloads for the two currency types pass only code and rate to toBase() and
// fromBase(), so both follow one rule. A matching code decides before the rate is looked at, so
// the base converts at exactly 1 whatever rate it stores.
double toBase(const std::string& code, double rate, const std::string& baseCode) {
  return code == baseCode ? 1.0 : rate;
}

double fromBase(const std::string& code, double rate, const std::string& baseCode) {
  if (code == baseCode) return 1.0;
  // A rate of 4 gives 0.25; a rate of 0 gives 0 instead of infinity.
  return rate == 0 ? 0.0 : 1.0 / rate;
}

}  // namespace

std::string CurrencyFormatter::formatPrice(double value) { return priceText(value); }

std::string CurrencyFormatter::formatRate(double value) {
  // Infinity and NaN have no decimal digits to round, so they leave first.
  if (!std::isfinite(value)) return nonFiniteText(value);
  if (value == std::floor(value)) return rounded(decimalDigits(value), 0, DecimalRounding::floor).plain();
  // 2.5 becomes "2.5000" and loses its zeros to read "2.5"; when all four decimals are zeros the
  // fraction ends up empty.
  auto digits = rounded(decimalDigits(value), 4, DecimalRounding::halfAwayFromZero);
  while (!digits.fraction.empty() && digits.fraction.back() == '0') digits.fraction.pop_back();
  return digits.plain();
}

std::string CurrencyFormatter::formatPercent(double value) {
  if (!std::isfinite(value)) return nonFiniteText(value);
  auto digits = rounded(decimalDigits(value), 1, DecimalRounding::halfAwayFromZero);
  // Rounding left one decimal, so comparing with "0" is enough: 7.04 gives "7", while 7.25 keeps
  // its digit as "7.3".
  if (digits.fraction == "0") digits.fraction.clear();
  return digits.plain();
}

double CurrencyFormatter::currencyToBase(const Currency& currency, const Currency& base) {
  return toBase(currency.code, currency.exchangeRate, base.code);
}

double CurrencyFormatter::currencyToBase(const CurrencyViewModel& currency, const CurrencyViewModel& base) {
  return toBase(currency.code, currency.exchangeRate, base.code);
}

double CurrencyFormatter::baseToCurrency(const Currency& currency, const Currency& base) {
  return fromBase(currency.code, currency.exchangeRate, base.code);
}

double CurrencyFormatter::baseToCurrency(const CurrencyViewModel& currency, const CurrencyViewModel& base) {
  return fromBase(currency.code, currency.exchangeRate, base.code);
}

}  // namespace tarvex
