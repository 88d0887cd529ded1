// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "data/enums/enum_support.h"

namespace tarvex {

/// The status of a payroll run.
enum class PayrollStatus {
  draft,
  confirmed,
  paid,
};

template <>
struct EnumTraits<PayrollStatus> {
  static constexpr std::string_view typeName = "PayrollStatus";
  static constexpr std::array<std::string_view, 3> names{
      "draft", "confirmed", "paid",
  };
};

/// The member's text in the current language.
std::string label(PayrollStatus member);
/// The message key of the member's label.
std::string_view labelKey(PayrollStatus member);

/// Exact name; draft when none matches.
PayrollStatus payrollStatusFromDbValue(std::string_view text);

}  // namespace tarvex
