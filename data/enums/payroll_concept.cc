// SPDX-License-Identifier: MIT
#include "data/enums/payroll_concept.h"

#include "core/l10n/app_localizations.h"
#include "data/enums/enum_label.h"

namespace tarvex {
namespace {

// Supplies labels and message keys for payroll line concepts from one table, and reads stored
// names back. The member's numeric value picks the row, so inserting a member mid-enum means
// inserting its row at the same place.
constexpr std::array<EnumLabel, 7> kLabels{{
    {"sSalarioFijo", &AppLocalizations::sSalarioFijo},
    {"sComision", &AppLocalizations::sComision},
    {"sHoras", &AppLocalizations::sHoras},
    {"sBono", &AppLocalizations::sBono},
    {"sAnticipo", &AppLocalizations::sAnticipo},
    {"sDeduccion", &AppLocalizations::sDeduccion},
    {"sLineaManual", &AppLocalizations::sLineaManual},
}};

}  // namespace

std::string label(PayrollConcept member) { return enumLabelText(kLabels[enumIndex(member)]); }

std::string_view labelKey(PayrollConcept member) { return kLabels[enumIndex(member)].key; }

PayrollConcept payrollConceptFromDbValue(std::string_view text) {
  // An unmatched name, such as "Bonus" with a capital, is read as manual.
  return enumByName<PayrollConcept>(text).value_or(PayrollConcept::manual);
}

}  // namespace tarvex
