// SPDX-License-Identifier: MIT
#include "repositories/inventory/inventory_mutation_hooks.h"

#include "core/async/cancellation.h"

namespace tarvex {

const Provider<InventoryMutationHooks> inventoryMutationHooksProvider([](Ref&) { return InventoryMutationHooks{}; },
                                                                      {.name = "inventoryMutationHooksProvider"});

namespace detail {

Task<MutationDone> guardInventoryMutation(Task<void> work, InventoryMutationHooks hooks) {
  std::exception_ptr failure;
  try {
    co_await std::move(work);
  } catch (const OperationCancelled&) {
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) throw toAppException(failure, AppExceptionWrap::passAndPublish, {.publish = hooks.notifyCaught});
  co_return MutationDone{};
}

}  // namespace detail
}  // namespace tarvex
