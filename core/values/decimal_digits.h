// SPDX-License-Identifier: MIT
#pragma once
// A finite double as the decimal a person reads: its shortest round-trip
// digits (0.29 is "0.29", not 0.28999999999999998), rounded in decimal. The
// formatters build on it, so that no hundredth is lost to binary rounding and
// no text depends on the C locale's decimal mark.

#include <string>

namespace tarvex {

enum class DecimalRounding {
  halfAwayFromZero,  // 2.675 → 2.68, -0.05 → -0.1
  floor,             // towards minus infinity: 2.999 → 2.99, -1.234 → -1.24
};

struct DecimalDigits {
  bool negative = false;  // kept when the magnitude rounds to zero (-0.04 → "-0.0")
  std::string whole = "0";  // no leading zeros
  std::string fraction;     // exactly as many digits as rounded to

  bool isZero() const;
  bool fractionIsZero() const;
  /// "-"? whole ["." fraction]
  std::string plain() const;
};

/// The shortest digits of a finite value; the fraction as long as needed.
DecimalDigits decimalDigits(double finiteValue);
/// The digits cut to `fractionDigits` decimals (padded with zeros when shorter).
DecimalDigits rounded(DecimalDigits digits, int fractionDigits, DecimalRounding rounding);

/// The text of a value that is not finite: "NaN", "∞" or "-∞".
std::string nonFiniteText(double value);

}  // namespace tarvex
