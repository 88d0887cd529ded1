// SPDX-License-Identifier: MIT
#include "core/values/decimal_digits.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace tarvex {
namespace {

// Adds one unit of the last place to a string of decimal digits.
std::string incremented(std::string digits) {
  // The index is tested before it is decremented, so the unsigned counter stops after position 0.
  // Trailing nines turn to zeros until a digit can take the carry: "199" gives "200", and "999"
  // grows to "1000".
  for (auto i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return digits;
    }
    digits[i] = '0';
  }
  return "1" + digits;
}

std::string withoutLeadingZeros(std::string digits) {
  const auto first = digits.find_first_not_of('0');
  if (first == std::string::npos) return "0";
  return digits.substr(first);
}

}  // namespace

bool DecimalDigits::isZero() const { return whole == "0" && fractionIsZero(); }

bool DecimalDigits::fractionIsZero() const { return fraction.find_first_not_of('0') == std::string::npos; }

std::string DecimalDigits::plain() const {
  std::string text = negative ? "-" : "";
  text += whole;
  if (!fraction.empty()) text += "." + fraction;
  return text;
}

DecimalDigits decimalDigits(double finiteValue) {
  DecimalDigits digits;
  // Negative zero equals 0 as well, so it leaves here without its sign.
  if (finiteValue == 0) return digits;
  digits.negative = finiteValue < 0;
  // Shortest round-trip form "d.ddde±x", whatever the C locale.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(finiteValue), std::chars_format::scientific);
  const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
  const auto e = text.find('e');
  std::string mantissa;
  for (char c : text.substr(0, e))
    if (c != '.') mantissa += c;
  const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
  // 1234.5 is written 1.2345e+03: mantissa "12345", point 4, so "1234" and "5". For 0.05 the point
  // is -1, which puts one zero before the "5" in the fraction; for 1500 it is 4 with two digits,
  // so two zeros follow "15".
  const int point = exponent + 1;  // digits of the mantissa before the decimal point
  const int count = static_cast<int>(mantissa.size());
  if (point <= 0) {
    digits.whole = "0";
    digits.fraction = std::string(static_cast<std::size_t>(-point), '0') + mantissa;
  } else if (point >= count) {
    digits.whole = mantissa + std::string(static_cast<std::size_t>(point - count), '0');
  } else {
    digits.whole = mantissa.substr(0, static_cast<std::size_t>(point));
    digits.fraction = mantissa.substr(static_cast<std::size_t>(point));
  }
  return digits;
}

DecimalDigits rounded(DecimalDigits digits, int fractionDigits, DecimalRounding rounding) {
  // `fractionDigits` must not be negative, as it becomes an unsigned length.
  const auto keep = static_cast<std::size_t>(fractionDigits);
  if (digits.fraction.size() <= keep) {
    digits.fraction.append(keep - digits.fraction.size(), '0');
    return digits;
  }
  const std::string dropped = digits.fraction.substr(keep);
  digits.fraction.resize(keep);
  bool up = false;
  switch (rounding) {
    case DecimalRounding::halfAwayFromZero:
      // `dropped` holds at least one digit here, and its first alone decides a half.
      up = dropped.front() >= '5';
      break;
    case DecimalRounding::floor:
      // Digits hold the magnitude, so going down means a larger magnitude for negatives only:
      // -1.201 to two decimals gives -1.21, while 1.201 is just cut.
      up = digits.negative && dropped.find_first_not_of('0') != std::string::npos;
      break;
  }
  if (up) {
    // Whole and fraction are incremented as one number so that a carry crosses the point: 9.995 to
    // two decimals makes "999" into "1000". Splitting from the end then gives "10" and "00", even
    // though the text grew.
    const std::string all = incremented(digits.whole + digits.fraction);
    digits.whole = withoutLeadingZeros(all.substr(0, all.size() - keep));
    digits.fraction = all.substr(all.size() - keep);
  }
  return digits;
}

std::string nonFiniteText(double value) {
  if (std::isnan(value)) return "NaN";
  return value < 0 ? "-∞" : "∞";
}

}  // namespace tarvex
