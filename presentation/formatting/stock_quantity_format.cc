// SPDX-License-Identifier: MIT
#include "presentation/formatting/stock_quantity_format.h"

#include <cmath>

#include "core/values/decimal_digits.h"

namespace tarvex {

// Settles the value to six decimals before flooring it to hundredths, so noise goes first.
std::string formatStockQuantity(double value) {
  if (!std::isfinite(value)) return nonFiniteText(value);
  const auto settled = rounded(decimalDigits(value), 6, DecimalRounding::halfAwayFromZero);
  auto cut = rounded(settled, 2, DecimalRounding::floor);
  // Tested after the cut, so 0.004 also shows as a bare 0.
  if (cut.isZero()) return "0";
  if (cut.fractionIsZero()) cut.fraction.clear();
  return cut.plain();
}

}  // namespace tarvex
