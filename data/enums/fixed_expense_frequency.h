// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "data/enums/enum_support.h"

namespace tarvex {

/// How often a fixed expense is generated.
enum class FixedExpenseFrequency {
  daily,
  weekly,
  monthly,
  annual,
};

template <>
struct EnumTraits<FixedExpenseFrequency> {
  static constexpr std::string_view typeName = "FixedExpenseFrequency";
  static constexpr std::array<std::string_view, 4> names{
      "daily", "weekly", "monthly", "annual",
  };
};

/// The member's text in the current language.
std::string label(FixedExpenseFrequency member);
/// The message key of the member's label.
std::string_view labelKey(FixedExpenseFrequency member);

/// Exact name; monthly when none matches.
FixedExpenseFrequency fixedExpenseFrequencyFromDbValue(std::string_view text);
/// Where the frequency's colour comes from in the theme's colour scheme.
ThemeColorRole colorRoleFor(FixedExpenseFrequency member);

}  // namespace tarvex
