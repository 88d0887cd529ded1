// SPDX-License-Identifier: MIT
#include "data/types/real_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace tarvex {

// Formats a double in two stages: std::to_chars supplies the shortest digits that read back as the
// same value, then the code lays them out in plain or exponent form by magnitude. NaN, the
// infinities and both zeros return first, so the digit handling sees only finite nonzero values.
std::string realText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";

  // Shortest round-trip digits and exponent, from the scientific form "d.ddde±x".
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  const std::string scientific(buffer, result.ptr);
  const bool negative = scientific.front() == '-';
  const std::size_t ePos = scientific.find('e');
  std::string digits;
  for (std::size_t i = negative ? 1 : 0; i < ePos; ++i) {
    if (scientific[i] != '.') digits += scientific[i];
  }
  // atoi takes the sign and leading zeros, so "e-07" gives -7.
  const int exponent = std::atoi(scientific.c_str() + ePos + 1);
  const double magnitude = std::fabs(value);

  std::string text = negative ? "-" : "";
  if (magnitude < 1e-6 || magnitude >= 1e21) {
    text += digits.substr(0, 1);
    if (digits.size() > 1) text += "." + digits.substr(1);
    text += exponent < 0 ? "e-" : "e+";
    text += std::to_string(std::abs(exponent));
    return text;
  }
  // A negative exponent means zeros after the point: 0.05 is "5e-02", so one zero precedes the 5.
  // With exponent 1, 12.5 has digits "125" and splits after the second digit.
  if (exponent < 0) {
    text += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  } else if (static_cast<std::size_t>(exponent) + 1 >= digits.size()) {
    text += digits + std::string(static_cast<std::size_t>(exponent) + 1 - digits.size(), '0') + ".0";
  } else {
    text += digits.substr(0, static_cast<std::size_t>(exponent) + 1) + "." +
            digits.substr(static_cast<std::size_t>(exponent) + 1);
  }
  return text;
}

}  // namespace tarvex
