// SPDX-License-Identifier: MIT
#pragma once

// What a kitchen-order card runs to advance its order: each finds the order
// through the kitchen-order repository and asks the kitchen-order service to
// move it. A failure is raised as it came: a refused move as its Refusal.

#include <string>

#include "core/async/task.h"
#include "core/providers/provider_container.h"
#include "data/enums/comanda_status.h"

namespace tarvex {

/// Delivers the order; an order that no longer exists is no error.
Task<void> deliverComanda(ProviderContainer& container, std::string comandaId);

/// Moves the order to `status`; an order that no longer exists is no error.
Task<void> updateComandaStatus(ProviderContainer& container, std::string comandaId, ComandaStatus status);

}  // namespace tarvex
