// SPDX-License-Identifier: MIT
#include "data/enums/return_reason.h"

#include <utility>

#include "data/enums/enum_label.h"

namespace tarvex {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kLabels{{
    {"sProductoDanado", "Producto dañado"},
    {"sSolicitudDelCliente", "Solicitud del cliente"},
    {"sErrorDeVenta", "Error de venta"},
    {"sOtro", "Otro"},
}};

}  // namespace

std::string label(ReturnReason member) {
  const auto& [key, spanish] = kLabels[enumIndex(member)];
  return enumLabelText(key, spanish);
}

std::string_view labelKey(ReturnReason member) { return kLabels[enumIndex(member)].first; }

ReturnReason returnReasonFromDbValue(std::string_view text) {
  return enumByName<ReturnReason>(text).value_or(ReturnReason::other);
}

}  // namespace tarvex
