// SPDX-License-Identifier: MIT
#include "data/enums/fixed_expense_frequency.h"

#include <utility>

#include "data/enums/enum_label.h"

namespace tarvex {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kLabels{{
    {"sDiario", "Diario"},
    {"sSemanal", "Semanal"},
    {"sMensual", "Mensual"},
    {"sAnual", "Anual"},
}};

}  // namespace

std::string label(FixedExpenseFrequency member) {
  const auto& [key, spanish] = kLabels[enumIndex(member)];
  return enumLabelText(key, spanish);
}

std::string_view labelKey(FixedExpenseFrequency member) { return kLabels[enumIndex(member)].first; }

FixedExpenseFrequency fixedExpenseFrequencyFromDbValue(std::string_view text) {
  return enumByName<FixedExpenseFrequency>(text).value_or(FixedExpenseFrequency::monthly);
}

ThemeColorRole colorRoleFor(FixedExpenseFrequency member) {
  switch (member) {
    case FixedExpenseFrequency::daily: return ThemeColorRole::tertiary;
    case FixedExpenseFrequency::weekly: return ThemeColorRole::primary;
    case FixedExpenseFrequency::monthly: return ThemeColorRole::secondary;
    case FixedExpenseFrequency::annual: break;
  }
  return ThemeColorRole::onSurfaceVariant;
}

}  // namespace tarvex
