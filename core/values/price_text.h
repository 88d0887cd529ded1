// SPDX-License-Identifier: MIT
#pragma once
#include <string>

namespace tarvex {

/// A money amount in the one style every language shows it in: digits grouped
/// by three with ",", "." as the decimal mark, exactly two decimals, a
/// leading "-" for a negative value (1234.5 → "1,234.50"); halves round away
/// from zero. CurrencyFormatter::formatPrice for the screens.
std::string priceText(double value);

}  // namespace tarvex
