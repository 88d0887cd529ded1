// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "data/enums/enum_support.h"

namespace tarvex {

/// The concept of a payroll line.
enum class PayrollConcept {
  fixedSalary,
  commission,
  hours,
  bonus,
  advance,
  deduction,
  manual,
};

template <>
struct EnumTraits<PayrollConcept> {
  static constexpr std::string_view typeName = "PayrollConcept";
  static constexpr std::array<std::string_view, 7> names{
      "fixedSalary", "commission", "hours", "bonus", "advance", "deduction", "manual",
  };
};

/// The member's text in the current language.
std::string label(PayrollConcept member);
/// The message key of the member's label.
std::string_view labelKey(PayrollConcept member);

/// Exact name; manual when none matches.
PayrollConcept payrollConceptFromDbValue(std::string_view text);

}  // namespace tarvex
