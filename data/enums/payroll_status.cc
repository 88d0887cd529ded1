// SPDX-License-Identifier: MIT
#include "data/enums/payroll_status.h"

#include <utility>

#include "data/enums/enum_label.h"

namespace tarvex {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kLabels{{
    {"sBorrador", "Borrador"},
    {"sConfirmado", "Confirmado"},
    {"sPagado", "Pagado"},
}};

}  // namespace

std::string label(PayrollStatus member) {
  const auto& [key, spanish] = kLabels[enumIndex(member)];
  return enumLabelText(key, spanish);
}

std::string_view labelKey(PayrollStatus member) { return kLabels[enumIndex(member)].first; }

PayrollStatus payrollStatusFromDbValue(std::string_view text) {
  return enumByName<PayrollStatus>(text).value_or(PayrollStatus::draft);
}

}  // namespace tarvex
