// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace tarvex {

/// A stock quantity cut (never raised) to hundredths: whole numbers without
/// decimals, others with two (0.29 → "0.29", 2.999 → "2.99", -1.234 →
/// "-1.24", 5 → "5"). The value is first rounded to six decimals so that
/// binary noise (0.29 stored as 0.28999…, 2.3 - 0.01) costs no hundredth.
std::string formatStockQuantity(double value);

}  // namespace tarvex
