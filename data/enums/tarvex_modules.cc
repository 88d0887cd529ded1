// SPDX-License-Identifier: MIT
#include "data/enums/tarvex_modules.h"

#include <utility>

#include "data/enums/enum_label.h"

namespace tarvex {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kLabels{{
    {"sPanel", "Panel"},
    {"sPuntoDeVenta", "Punto de Venta"},
    {"sInventario", "Inventario"},
    {"sReportes", "Reportes"},
    {"sGestion", "Gestión"},
    {"sConfiguracion", "Configuración"},
    {"sComandas", "Comandas"},
}};

}  // namespace

std::string label(TarvexModules member) {
  const auto& [key, spanish] = kLabels[enumIndex(member)];
  return enumLabelText(key, spanish);
}

std::string_view labelKey(TarvexModules member) { return kLabels[enumIndex(member)].first; }

}  // namespace tarvex
