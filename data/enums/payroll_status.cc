// SPDX-License-Identifier: MIT
#include "data/enums/payroll_status.h"

#include "core/l10n/app_localizations.h"
#include "data/enums/enum_label.h"

namespace tarvex {
namespace {

// Labels payroll run statuses through a table row chosen by the member's position, and reads
// stored names back.
constexpr std::array<EnumLabel, 3> kLabels{{
    {"sBorrador", &AppLocalizations::sBorrador},
    {"sConfirmado", &AppLocalizations::sConfirmado},
    {"sPagado", &AppLocalizations::sPagado},
}};

}  // namespace

std::string label(PayrollStatus member) { return enumLabelText(kLabels[enumIndex(member)]); }

std::string_view labelKey(PayrollStatus member) { return kLabels[enumIndex(member)].key; }

PayrollStatus payrollStatusFromDbValue(std::string_view text) {
  // Text that matches no name exactly, "Paid" or an empty one included, is read as draft rather
  // than rejected.
  return enumByName<PayrollStatus>(text).value_or(PayrollStatus::draft);
}

}  // namespace tarvex
