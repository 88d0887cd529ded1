// SPDX-License-Identifier: MIT
#include "data/enums/fixed_expense_frequency.h"

#include "core/l10n/app_localizations.h"
#include "data/enums/enum_label.h"

namespace tarvex {
namespace {

// Gives a fixed expense frequency its label, message key and colour role, and reads it back from
// stored text. Labels come from a table indexed by the member's position, so its rows must stay in
// declaration order.
constexpr std::array<EnumLabel, 4> kLabels{{
    {"sDiario", &AppLocalizations::sDiario},
    {"sSemanal", &AppLocalizations::sSemanal},
    {"sMensual", &AppLocalizations::sMensual},
    {"sAnual", &AppLocalizations::sAnual},
}};

}  // namespace

std::string label(FixedExpenseFrequency member) { return enumLabelText(kLabels[enumIndex(member)]); }

std::string_view labelKey(FixedExpenseFrequency member) { return kLabels[enumIndex(member)].key; }

FixedExpenseFrequency fixedExpenseFrequencyFromDbValue(std::string_view text) {
  // The match is case-sensitive: "weekly" gives weekly, while "Weekly" and an empty text fall back
  // to monthly without an error.
  return enumByName<FixedExpenseFrequency>(text).value_or(FixedExpenseFrequency::monthly);
}

ThemeColorRole colorRoleFor(FixedExpenseFrequency member) {
  switch (member) {
    case FixedExpenseFrequency::daily: return ThemeColorRole::tertiary;
    case FixedExpenseFrequency::weekly: return ThemeColorRole::primary;
    case FixedExpenseFrequency::monthly: return ThemeColorRole::secondary;
    // annual takes the role returned below the switch.
    case FixedExpenseFrequency::annual: break;
  }
  return ThemeColorRole::onSurfaceVariant;
}

}  // namespace tarvex
