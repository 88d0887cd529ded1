// SPDX-License-Identifier: MIT
#include "data/enums/merma_reason.h"

#include "core/l10n/app_localizations.h"
#include "data/enums/enum_label.h"

namespace tarvex {
namespace {

// Labels waste reasons from a table indexed by the member's position and reads them back from
// stored text. A new member needs a row at the same position and a larger array size, since the
// index is not checked.
constexpr std::array<EnumLabel, 7> kLabels{{
    {"sDanado", &AppLocalizations::sDanado},
    {"sVencido", &AppLocalizations::sVencido},
    {"sPerdidaRobo", &AppLocalizations::sPerdidaRobo},
    {"sDesperdicio", &AppLocalizations::sDesperdicio},
    {"sAjusteDeMedicion", &AppLocalizations::sAjusteDeMedicion},
    {"sMermaPorTraslado", &AppLocalizations::sMermaPorTraslado},
    {"sOtro", &AppLocalizations::sOtro},
}};

}  // namespace

std::string label(MermaReason member) { return enumLabelText(kLabels[enumIndex(member)]); }

std::string_view labelKey(MermaReason member) { return kLabels[enumIndex(member)].key; }

MermaReason mermaReasonFromDbValue(std::string_view text) {
  // Unknown text does not fail: "Theft" differs in case from "theft" and so gives other.
  return enumByName<MermaReason>(text).value_or(MermaReason::other);
}

}  // namespace tarvex
