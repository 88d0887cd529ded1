// SPDX-License-Identifier: MIT
#include "data/enums/return_reason.h"

#include "core/l10n/app_localizations.h"
#include "data/enums/enum_label.h"

namespace tarvex {
namespace {

// Labels sale return reasons from a table kept in the enum's order, and reads stored names back.
constexpr std::array<EnumLabel, 4> kLabels{{
    {"sProductoDanado", &AppLocalizations::sProductoDanado},
    {"sSolicitudDelCliente", &AppLocalizations::sSolicitudDelCliente},
    {"sErrorDeVenta", &AppLocalizations::sErrorDeVenta},
    {"sOtro", &AppLocalizations::sOtro},
}};

}  // namespace

std::string label(ReturnReason member) { return enumLabelText(kLabels[enumIndex(member)]); }

std::string_view labelKey(ReturnReason member) { return kLabels[enumIndex(member)].key; }

ReturnReason returnReasonFromDbValue(std::string_view text) {
  // Names are compared with case: "customerRequest" matches, while "customerrequest" falls back to
  // other and the original text is not reported.
  return enumByName<ReturnReason>(text).value_or(ReturnReason::other);
}

}  // namespace tarvex
