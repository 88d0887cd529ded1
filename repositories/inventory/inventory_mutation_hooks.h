// SPDX-License-Identifier: MIT
#pragma once

#include <exception>
#include <functional>

#include "core/providers/provider.h"
#include "repositories/frame/mutation_done.h"
#include "repositories/inventory/inventory_item_view_model.h"

namespace tarvex {

class Refusal;

/// What the product and ingredient mutations tell the rest of the
/// application. Each hook may be empty (then nothing is told); the
/// application wires them to its notifications and to the cart.
struct InventoryMutationHooks {
  /// An error that is not a refusal, before it is raised again.
  std::function<void(std::exception_ptr)> notifyCaught{};
  /// An entity-in-use refusal, before it is raised.
  std::function<void(const Refusal&)> notifyRefusal{};
  /// A product after its edit (no recipe, no images), for the cart lines that show it.
  std::function<void(const ProductViewModel&)> refreshProductInCart{};
};

/// Empty hooks until the application gives its own.
extern const Provider<InventoryMutationHooks> inventoryMutationHooksProvider;

namespace detail {
/// Runs a mutation's work (which reads its providers itself, so that their
/// errors are caught too): a refusal passes untold, any other error goes to
/// notifyCaught; either is raised again as it came.
Task<MutationDone> guardInventoryMutation(Task<void> work, InventoryMutationHooks hooks);
}  // namespace detail

}  // namespace tarvex
