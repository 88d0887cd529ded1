// SPDX-License-Identifier: MIT
#include "data/enums/audit_action.h"

#include "core/l10n/app_localizations.h"
#include "data/enums/enum_label.h"

namespace tarvex {
namespace {

// Turns an audit action into its label or message key, and a stored name back into an action. Both
// label lookups index this table by the member's position, so its entries must follow the order of
// AuditAction: comandaCancel, at index 14, finds "sCancelarComanda". A new member needs an entry
// at the same place here and in EnumTraits, and both sizes raised; a missing entry would still
// compile and leave an empty one at the end.
constexpr std::array<EnumLabel, 24> kLabels{{
    {"commonCreate", &AppLocalizations::commonCreate},
    {"sActualizar", &AppLocalizations::sActualizar},
    {"commonDelete", &AppLocalizations::commonDelete},
    {"sInicioDeSesion", &AppLocalizations::sInicioDeSesion},
    {"sCierreDeSesion", &AppLocalizations::sCierreDeSesion},
    {"sVenta", &AppLocalizations::sVenta},
    {"sDevolucion", &AppLocalizations::sDevolucion},
    {"sCompra", &AppLocalizations::sCompra},
    {"sAjusteDeInventario", &AppLocalizations::sAjusteDeInventario},
    {"sCambioDeConfiguracion", &AppLocalizations::sCambioDeConfiguracion},
    {"sAperturaDeTurno", &AppLocalizations::sAperturaDeTurno},
    {"sCierreDeTurno", &AppLocalizations::sCierreDeTurno},
    {"sCrearComanda", &AppLocalizations::sCrearComanda},
    {"sActualizarComanda", &AppLocalizations::sActualizarComanda},
    {"sCancelarComanda", &AppLocalizations::sCancelarComanda},
    {"sCrearPreVenta", &AppLocalizations::sCrearPreVenta},
    {"sPagoDePreVenta", &AppLocalizations::sPagoDePreVenta},
    {"sCancelarPreVenta", &AppLocalizations::sCancelarPreVenta},
    {"sAsignarAreas", &AppLocalizations::sAsignarAreas},
    {"sAccionDeCarrito", &AppLocalizations::sAccionDeCarrito},
    {"sExportarDatos", &AppLocalizations::sExportarDatos},
    {"sImportarDatos", &AppLocalizations::sImportarDatos},
    {"sImprimirTicket", &AppLocalizations::sImprimirTicket},
    {"sImprimirDocumento", &AppLocalizations::sImprimirDocumento},
}};

}  // namespace

std::string label(AuditAction member) { return enumLabelText(kLabels[enumIndex(member)]); }

std::string_view labelKey(AuditAction member) { return kLabels[enumIndex(member)].key; }

// An unknown name is read as create, so callers can't tell it from a real one: "return", without
// the underscore, gives create.
AuditAction auditActionFromDbValue(std::string_view text) {
  return enumByName<AuditAction>(text).value_or(AuditAction::create);
}

}  // namespace tarvex
