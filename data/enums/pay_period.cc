// SPDX-License-Identifier: MIT
#include "data/enums/pay_period.h"

#include "core/l10n/app_localizations.h"
#include "data/enums/enum_label.h"

namespace tarvex {
namespace {

// Labels pay periods by position in a table, whose rows must follow the enum's order, and reads
// stored names back.
constexpr std::array<EnumLabel, 4> kLabels{{
    {"sSemanal", &AppLocalizations::sSemanal},
    {"sQuincenal", &AppLocalizations::sQuincenal},
    {"sMensual", &AppLocalizations::sMensual},
    {"sPersonalizado", &AppLocalizations::sPersonalizado},
}};

}  // namespace

std::string label(PayPeriod member) { return enumLabelText(kLabels[enumIndex(member)]); }

std::string_view labelKey(PayPeriod member) { return kLabels[enumIndex(member)].key; }

PayPeriod payPeriodFromDbValue(std::string_view text) {
  // No exception reports an unknown name: "biweekly" matches, but "Biweekly" becomes monthly.
  return enumByName<PayPeriod>(text).value_or(PayPeriod::monthly);
}

}  // namespace tarvex
