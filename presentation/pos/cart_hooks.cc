// SPDX-License-Identifier: MIT
#include "presentation/pos/cart_hooks.h"

#include "core/l10n/refusal.h"
#include "core/providers/provider_container.h"
#include "presentation/notifications/notification_notifier.h"
#include "presentation/pos/cart_providers.h"
#include "repositories/inventory/inventory_mutation_hooks.h"

namespace tarvex {

// The cart lives while a screen or an operation holds it; one that is not
// open has nothing to refresh, and reading it would build one.
Override applicationInventoryHooks() {
  return inventoryMutationHooksProvider.overrideWith([](Ref& ref) {
    ProviderContainer* container = &ref.container();
    return InventoryMutationHooks{
        .notifyCaught =
            [container](std::exception_ptr error) {
              container->read(notificationProvider.notifier())->notifyCaught(error, StackTrace{});
            },
        .notifyRefusal =
            [container](const Refusal& refusal) {
              container->read(notificationProvider.notifier())->notifyCaught(std::make_exception_ptr(refusal), StackTrace{});
            },
        .refreshProductInCart =
            [container](const ProductViewModel& product) {
              if (container->isBuilt(cartProvider)) container->read(cartProvider.notifier())->refreshProductInCart(product);
            },
    };
  });
}

void clearAreaFromOpenCarts(ProviderContainer& container, const std::string& areaId) {
  if (container.isBuilt(cartProvider)) container.read(cartProvider.notifier())->clearAreaForCartItems(areaId);
}

}  // namespace tarvex
