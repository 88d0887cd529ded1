// SPDX-License-Identifier: MIT
#include "data/enums/user_role.h"

#include "core/l10n/app_localizations.h"
#include "data/enums/enum_label.h"

namespace tarvex {
namespace {

// Labels user roles from a table indexed by the member's position and lists the modules each role
// has by default. The label rows depend on the enum's order, whereas the module lists are chosen
// by name in a switch.
constexpr std::array<EnumLabel, 5> kLabels{{
    {"sAdministrador", &AppLocalizations::sAdministrador},
    {"sGerente", &AppLocalizations::sGerente},
    {"sCajero", &AppLocalizations::sCajero},
    {"sMesero", &AppLocalizations::sMesero},
    {"sTrabajadorDeArea", &AppLocalizations::sTrabajadorDeArea},
}};

}  // namespace

std::string label(UserRole member) { return enumLabelText(kLabels[enumIndex(member)]); }

std::string_view labelKey(UserRole member) { return kLabels[enumIndex(member)].key; }

std::span<const TarvexModules> defaultModules(UserRole member) {
  using M = TarvexModules;
  // The returned span only points at its array, so the arrays must be static to outlive the call.
  static constexpr M admin[] = {M::dashboard, M::pos, M::inventory, M::reports, M::management, M::settings, M::comandas};
  // Lists the same modules as admin except settings, in a different order.
  static constexpr M manager[] = {M::dashboard, M::pos, M::comandas, M::inventory, M::reports, M::management};
  static constexpr M cashier[] = {M::dashboard, M::pos, M::comandas};
  static constexpr M waiter[] = {M::pos, M::comandas};
  static constexpr M areaWorker[] = {M::comandas};
  switch (member) {
    case UserRole::admin: return admin;
    case UserRole::manager: return manager;
    case UserRole::cashier: return cashier;
    case UserRole::waiter: return waiter;
    case UserRole::areaWorker: return areaWorker;
  }
  // Reached only by a value that no case names.
  return cashier;
}

}  // namespace tarvex
