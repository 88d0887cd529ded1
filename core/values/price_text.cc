// SPDX-License-Identifier: MIT
#include "core/values/price_text.h"

#include <cmath>

#include "core/values/decimal_digits.h"

namespace tarvex {
namespace {

// A comma goes before a digit when the digits left, itself included, are a multiple of three:
// "1234567" gets one at six and at three left.
std::string groupedByThousands(const std::string& whole) {
  std::string grouped;
  const auto count = whole.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0 && (count - i) % 3 == 0) grouped += ',';
    grouped += whole[i];
  }
  return grouped;
}

}  // namespace

std::string priceText(double value) {
  if (!std::isfinite(value)) return nonFiniteText(value);
  // Rounding keeps the sign, so -0.004 gives "-0.00".
  const auto digits = rounded(decimalDigits(value), 2, DecimalRounding::halfAwayFromZero);
  return (digits.negative ? "-" : "") + groupedByThousands(digits.whole) + "." + digits.fraction;
}

}  // namespace tarvex
