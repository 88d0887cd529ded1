// SPDX-License-Identifier: MIT
#pragma once
// What a number field accepts as it is edited, how its text and its control's
// value convert, and its decrement/increment steps.

#include <cstddef>
#include <optional>
#include <string>

namespace tarvex {

struct NumberInputText {
  std::string text;
  /// Where the cursor goes, in characters.
  std::size_t cursor = 0;
  bool operator==(const NumberInputText&) const = default;
};

/// Filters an edit from `previous` to `next` (cursor after the edit at
/// `nextCursor`). The text keeps its longest beginning of digits, at most one
/// point and at most `decimals` digits after it (no point at all when
/// `decimals` is 0); a lone "." becomes "0." with the cursor at the end; a
/// text that still breaks the rule is refused and `previous` stays.
NumberInputText filterNumberInput(const std::string& previous, const std::string& next, std::size_t nextCursor,
                                  int decimals = 2);
inline NumberInputText filterNumberInput(const std::string& previous, const std::string& next) {
  return filterNumberInput(previous, next, next.size());
}

/// The control's value of a field's text: none for an empty text.
std::optional<double> parseNumberInput(const std::string& text);
/// The text of a value: at most `decimals` decimals, no trailing zeros.
std::string formatNumberInput(double value, int decimals = 2);
std::string formatNumberInput(long long value);

/// The increment: an empty control becomes 1, any other value grows by 1.
double incrementNumber(const std::optional<double>& value);
long long incrementNumber(const std::optional<long long>& value);
/// The decrement: an empty control becomes 1; a value above zero goes down by
/// 1 but not below zero (the field takes no negative numbers); zero stays.
double decrementNumber(const std::optional<double>& value);
long long decrementNumber(const std::optional<long long>& value);

}  // namespace tarvex
