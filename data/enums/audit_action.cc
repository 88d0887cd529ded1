// SPDX-License-Identifier: MIT
#include "data/enums/audit_action.h"

#include <utility>

#include "data/enums/enum_label.h"

namespace tarvex {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 24> kLabels{{
    {"commonCreate", "Crear"},
    {"sActualizar", "Actualizar"},
    {"commonDelete", "Eliminar"},
    {"sInicioDeSesion", "Inicio de sesión"},
    {"sCierreDeSesion", "Cierre de sesión"},
    {"sVenta", "Venta"},
    {"sDevolucion", "Devolución"},
    {"sCompra", "Compra"},
    {"sAjusteDeInventario", "Ajuste de inventario"},
    {"sCambioDeConfiguracion", "Cambio de configuración"},
    {"sAperturaDeTurno", "Apertura de turno"},
    {"sCierreDeTurno", "Cierre de turno"},
    {"sCrearComanda", "Crear comanda"},
    {"sActualizarComanda", "Actualizar comanda"},
    {"sCancelarComanda", "Cancelar comanda"},
    {"sCrearPreVenta", "Crear pre-venta"},
    {"sPagoDePreVenta", "Pago de pre-venta"},
    {"sCancelarPreVenta", "Cancelar pre-venta"},
    {"sAsignarAreas", "Asignar áreas"},
    {"sAccionDeCarrito", "Acción de carrito"},
    {"sExportarDatos", "Exportar datos"},
    {"sImportarDatos", "Importar datos"},
    {"sImprimirTicket", "Imprimir ticket"},
    {"sImprimirDocumento", "Imprimir documento"},
}};

}  // namespace

std::string label(AuditAction member) {
  const auto& [key, spanish] = kLabels[enumIndex(member)];
  return enumLabelText(key, spanish);
}

std::string_view labelKey(AuditAction member) { return kLabels[enumIndex(member)].first; }

AuditAction auditActionFromDbValue(std::string_view text) {
  return enumByName<AuditAction>(text).value_or(AuditAction::create);
}

}  // namespace tarvex
