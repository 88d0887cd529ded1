// SPDX-License-Identifier: MIT
#include "data/tables/value_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace tarvex {

// Turns single field values into text, one overload per type. The image-list overload calls the
// byte-list overload for each element, and the double overload passes its value to
// shortestDoubleText. That function takes the shortest digits and the exponent from std::to_chars,
// which ignores the locale, and then places the decimal point itself.
std::string shortestDoubleText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  // Both zeros must leave here: further down, their magnitude below 1e-6 would put them in
  // exponent form as "0e+0".
  if (value == 0.0) return std::signbit(value) ? "-0.0" : "0.0";

  // Shortest round-trip digits and exponent, rebuilt in the form above.
  char buffer[64];
  // Scientific form gives one digit before the point and a signed exponent, so 1234.5 arrives as
  // "1.2345e+03": digits "12345", exponent 3.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  (void)ec;
  std::string_view sci(buffer, static_cast<std::size_t>(end - buffer));
  const std::size_t e = sci.find('e');
  std::string_view mantissa = sci.substr(0, e);
  const int exponent = std::atoi(std::string(sci.substr(e + 1)).c_str());
  const bool negative = mantissa.front() == '-';
  if (negative) mantissa.remove_prefix(1);
  std::string digits;
  for (char c : mantissa) {
    if (c != '.') digits += c;
  }

  std::string out = negative ? "-" : "";
  const double magnitude = std::fabs(value);
  if (magnitude < 1e-6 || magnitude >= 1e21) {
    out += digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    out += exponent < 0 ? "e-" : "e+";
    out += std::to_string(std::abs(exponent));
    return out;
  }
  // For 1234.5 this is 4, giving "1234.5"; for 0.05 (digit "5", exponent -2) it is -1, so one zero
  // goes between "0." and the digit.
  const int pointAt = exponent + 1;  // digits before the decimal point
  if (pointAt <= 0) {
    out += "0." + std::string(static_cast<std::size_t>(-pointAt), '0') + digits;
  } else if (static_cast<std::size_t>(pointAt) >= digits.size()) {
    // Zeros fill the places the digits don't reach: 1500 has digits "15" and pointAt 4, so two
    // zeros and ".0" give "1500.0".
    out += digits + std::string(static_cast<std::size_t>(pointAt) - digits.size(), '0') + ".0";
  } else {
    out += digits.substr(0, static_cast<std::size_t>(pointAt)) + "." + digits.substr(static_cast<std::size_t>(pointAt));
  }
  return out;
}

std::string valueText(std::string_view value) { return std::string(value); }
std::string valueText(std::int64_t value) { return std::to_string(value); }
std::string valueText(double value) { return shortestDoubleText(value); }
std::string valueText(bool value) { return value ? "true" : "false"; }
std::string valueText(const DateTime& value) { return value.toString(); }

std::string valueText(const Bytes& value) {
  std::string out = "[";
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (i > 0) out += ", ";
    out += std::to_string(value[i]);
  }
  return out + "]";
}

std::string valueText(const std::vector<Bytes>& images) {
  std::string out = "[";
  for (std::size_t i = 0; i < images.size(); ++i) {
    if (i > 0) out += ", ";
    out += valueText(images[i]);
  }
  return out + "]";
}

}  // namespace tarvex
