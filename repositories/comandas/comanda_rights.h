// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

#include "data/enums/user_role.h"

namespace tarvex {

// Who may move kitchen orders, by the signed-in user's role; nobody signed
// in may do nothing.

/// Start preparation, mark ready, cancel: every role but the waiter.
bool mayManageComandaStatus(std::optional<UserRole> role) noexcept;
/// Mark delivered: every role but the area worker.
bool mayDeliverComandas(std::optional<UserRole> role) noexcept;
/// Change the queue order of an area: administrator, manager and cashier.
bool mayReorderComandas(std::optional<UserRole> role) noexcept;

}  // namespace tarvex
