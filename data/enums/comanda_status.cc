// SPDX-License-Identifier: MIT
#include "data/enums/comanda_status.h"

#include <utility>

#include "data/enums/enum_label.h"

namespace tarvex {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kLabels{{
    {"sBloqueado", "Bloqueado"},
    {"sPendiente", "Pendiente"},
    {"sEnPreparacion", "En preparación"},
    {"sListo", "Listo"},
    {"sEntregado", "Entregado"},
    {"sCancelado", "Cancelado"},
}};

}  // namespace

std::string label(ComandaStatus member) {
  const auto& [key, spanish] = kLabels[enumIndex(member)];
  return enumLabelText(key, spanish);
}

std::string_view labelKey(ComandaStatus member) { return kLabels[enumIndex(member)].first; }

constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kActionLabels{{
    {"", ""},
    {"sIniciarPreparacion", "Iniciar preparación"},
    {"sMarcarComoListo", "Marcar como listo"},
    {"sMarcarComoEntregado", "Marcar como entregado"},
    {"", ""},
    {"", ""},
}};

std::string actionLabel(ComandaStatus member) {
  const auto& [key, spanish] = kActionLabels[enumIndex(member)];
  return key.empty() ? std::string() : enumLabelText(key, spanish);
}

std::string_view actionLabelKey(ComandaStatus member) { return kActionLabels[enumIndex(member)].first; }

ThemeColorRole colorRoleFor(ComandaStatus member) {
  switch (member) {
    case ComandaStatus::pendiente: return ThemeColorRole::tertiary;
    case ComandaStatus::enPreparacion: return ThemeColorRole::primary;
    case ComandaStatus::listo: return ThemeColorRole::secondary;
    case ComandaStatus::cancelado: return ThemeColorRole::error;
    case ComandaStatus::bloqueado:
    case ComandaStatus::entregado: break;
  }
  return ThemeColorRole::onSurfaceVariant;
}

}  // namespace tarvex
