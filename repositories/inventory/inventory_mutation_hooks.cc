// SPDX-License-Identifier: MIT
#include "repositories/inventory/inventory_mutation_hooks.h"

#include "core/async/cancellation.h"
#include "core/l10n/refusal.h"

namespace tarvex {

// Supplies empty hooks by default, and the wrapper that awaits a mutation's work and sorts its
// errors by type before raising them again.
const Provider<InventoryMutationHooks> inventoryMutationHooksProvider([](Ref&) { return InventoryMutationHooks{}; },
                                                                      {.name = "inventoryMutationHooksProvider"});

namespace detail {

Task<MutationDone> guardInventoryMutation(Task<void> work, InventoryMutationHooks hooks) {
  try {
    co_await std::move(work);
  } catch (const OperationCancelled&) {
    // This handler and the next must precede the catch-all, which would report a cancellation or
    // refusal to notifyCaught.
    throw;
  } catch (const Refusal&) {
    throw;
  } catch (...) {
    if (hooks.notifyCaught) hooks.notifyCaught(std::current_exception());
    throw;
  }
  co_return MutationDone{};
}

}  // namespace detail
}  // namespace tarvex
