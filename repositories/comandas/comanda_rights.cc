// SPDX-License-Identifier: MIT
#include "repositories/comandas/comanda_rights.h"

namespace tarvex {

// Stateless role checks; the first two exclude a single role, so a newly added UserRole value
// would pass them.
bool mayManageComandaStatus(std::optional<UserRole> role) noexcept {
  return role.has_value() && *role != UserRole::waiter;
}

bool mayDeliverComandas(std::optional<UserRole> role) noexcept {
  return role.has_value() && *role != UserRole::areaWorker;
}

bool mayReorderComandas(std::optional<UserRole> role) noexcept {
  // An empty optional equals none of these, so nobody signed in gets false.
  return role == UserRole::admin || role == UserRole::manager || role == UserRole::cashier;
}

}  // namespace tarvex
