// SPDX-License-Identifier: MIT
#include "data/enums/pay_period.h"

#include <utility>

#include "data/enums/enum_label.h"

namespace tarvex {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kLabels{{
    {"sSemanal", "Semanal"},
    {"sQuincenal", "Quincenal"},
    {"sMensual", "Mensual"},
    {"sPersonalizado", "Personalizado"},
}};

}  // namespace

std::string label(PayPeriod member) {
  const auto& [key, spanish] = kLabels[enumIndex(member)];
  return enumLabelText(key, spanish);
}

std::string_view labelKey(PayPeriod member) { return kLabels[enumIndex(member)].first; }

PayPeriod payPeriodFromDbValue(std::string_view text) {
  return enumByName<PayPeriod>(text).value_or(PayPeriod::monthly);
}

}  // namespace tarvex
