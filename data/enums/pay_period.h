// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "data/enums/enum_support.h"

namespace tarvex {

/// The pay period of an employee's payroll settings.
enum class PayPeriod {
  weekly,
  biweekly,
  monthly,
  custom,
};

template <>
struct EnumTraits<PayPeriod> {
  static constexpr std::string_view typeName = "PayPeriod";
  static constexpr std::array<std::string_view, 4> names{
      "weekly", "biweekly", "monthly", "custom",
  };
};

/// The member's text in the current language.
std::string label(PayPeriod member);
/// The message key of the member's label.
std::string_view labelKey(PayPeriod member);

/// Exact name; monthly when none matches.
PayPeriod payPeriodFromDbValue(std::string_view text);

}  // namespace tarvex
