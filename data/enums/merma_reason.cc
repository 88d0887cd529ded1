// SPDX-License-Identifier: MIT
#include "data/enums/merma_reason.h"

#include <utility>

#include "data/enums/enum_label.h"

namespace tarvex {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kLabels{{
    {"sDanado", "Dañado"},
    {"sVencido", "Vencido"},
    {"sPerdidaRobo", "Pérdida/Robo"},
    {"sDesperdicio", "Desperdicio"},
    {"sAjusteDeMedicion", "Ajuste de medición"},
    {"sMermaPorTraslado", "Merma por traslado"},
    {"sOtro", "Otro"},
}};

}  // namespace

std::string label(MermaReason member) {
  const auto& [key, spanish] = kLabels[enumIndex(member)];
  return enumLabelText(key, spanish);
}

std::string_view labelKey(MermaReason member) { return kLabels[enumIndex(member)].first; }

MermaReason mermaReasonFromDbValue(std::string_view text) {
  return enumByName<MermaReason>(text).value_or(MermaReason::other);
}

}  // namespace tarvex
