// SPDX-License-Identifier: MIT
#include "presentation/forms/number_input_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tarvex {
namespace {

// Filters number text while it is typed, converts between text and value, and computes the step
// buttons' results. The functions keep no state: the caller passes in the previous text or present
// value and stores what comes back.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The longest beginning of `text` of the form digits [point [up to `decimals` digits]].
std::string allowedPrefix(const std::string& text, int decimals) {
  std::size_t at = 0;
  while (at < text.size() && isDigit(text[at]))
    ++at;
  // With 2 decimals "12.345" gives "12.34" and "1a2" gives "1"; with 0 decimals the scan stops at
  // the point, so "12.5" gives "12".
  if (decimals > 0 && at < text.size() && text[at] == '.') {
    ++at;
    int fraction = 0;
    while (at < text.size() && fraction < decimals && isDigit(text[at])) {
      ++at;
      ++fraction;
    }
  }
  return text.substr(0, at);
}

bool breaksRule(const std::string& text, int decimals) {
  const auto point = text.find('.');
  if (point == std::string::npos)
    return false;
  if (decimals == 0 || text.find('.', point + 1) != std::string::npos)
    return true;
  return text.size() - point - 1 > static_cast<std::size_t>(decimals);
}

double roundToHundredths(double value) { return std::round(value * 100.0) / 100.0; }

}  // namespace

NumberInputText filterNumberInput(const std::string& previous, const std::string& next, std::size_t nextCursor,
                                  int decimals) {
  std::string text = allowedPrefix(next, decimals);
  if (text.empty())
    return {"", 0};
  if (text == ".")
    return {"0.", 2};
  if (breaksRule(text, decimals))
    return {previous, std::min(nextCursor, previous.size())};
  // The cut may leave the cursor past the end: "12a" with the cursor at 3 becomes "12" with it at
  // 2.
  return {text, std::min(nextCursor, text.size())};
}

std::optional<double> parseNumberInput(const std::string& text) {
  // strtod would give 0 for these, turning a field without a number into a real zero.
  if (text.empty() || text == ".")
    return std::nullopt;
  return std::strtod(text.c_str(), nullptr);
}

std::string formatNumberInput(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", std::max(0, decimals), value);
  std::string text = buffer;
  // Zeros are dropped only after a point, or "100" would shrink to "1". "2.50" becomes "2.5", and
  // "3.00" becomes "3." and then "3".
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0')
      text.pop_back();
    if (text.back() == '.')
      text.pop_back();
  }
  // A small negative such as -0.001 prints as "-0.00" at two decimals and is stripped to "-0".
  if (text == "-0")
    text = "0";
  return text;
}

std::string formatNumberInput(long long value) { return std::to_string(value); }

double incrementNumber(const std::optional<double>& value) {
  if (!value)
    return 1.0;
  // Rounding removes binary noise from the sum but also drops finer decimals: 0.125 steps to 1.13.
  return roundToHundredths(*value + 1.0);
}

long long incrementNumber(const std::optional<long long>& value) { return value ? *value + 1 : 1; }

double decrementNumber(const std::optional<double>& value) {
  if (!value)
    return 1.0;
  // A negative value is returned as it is, not raised to zero.
  if (*value <= 0)
    return *value;
  // From 0.4 the step gives -0.6, which is held at 0.
  return std::max(0.0, roundToHundredths(*value - 1.0));
}

long long decrementNumber(const std::optional<long long>& value) {
  if (!value)
    return 1;
  if (*value <= 0)
    return *value;
  // The value is at least 1 here, so the result cannot fall below zero.
  return *value - 1;
}

}  // namespace tarvex
