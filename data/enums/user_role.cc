// SPDX-License-Identifier: MIT
#include "data/enums/user_role.h"

#include <utility>

#include "data/enums/enum_label.h"

namespace tarvex {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kLabels{{
    {"sAdministrador", "Administrador"},
    {"sGerente", "Gerente"},
    {"sCajero", "Cajero"},
    {"sMesero", "Mesero"},
    {"sTrabajadorDeArea", "Trabajador de Área"},
}};

}  // namespace

std::string label(UserRole member) {
  const auto& [key, spanish] = kLabels[enumIndex(member)];
  return enumLabelText(key, spanish);
}

std::string_view labelKey(UserRole member) { return kLabels[enumIndex(member)].first; }

std::span<const TarvexModules> defaultModules(UserRole member) {
  using M = TarvexModules;
  static constexpr M admin[] = {M::dashboard, M::pos, M::inventory, M::reports, M::management, M::settings, M::comandas};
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
  return cashier;
}

}  // namespace tarvex
