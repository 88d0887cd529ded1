// SPDX-License-Identifier: MIT
#include "presentation/pos/cart_panel_actions.h"

#include "presentation/pos/cart_notifier.h"

namespace tarvex {

// Builds the set of callbacks the cart panel runs, each forwarding its arguments to one operation
// of the cart's state holder. This overload wraps a fixed holder in a function and passes it to
// the other one, which does the binding. The callbacks share ownership of that holder for as long
// as they exist.
CartPanelActions cartPanelActionsFor(std::shared_ptr<CartNotifier> cart) {
  return cartPanelActionsFor([cart] { return cart; });
}

// Each callback keeps its own copy of the function and calls it when the action runs, so after a
// sign-in the same callbacks reach the new holder.
CartPanelActions cartPanelActionsFor(std::function<std::shared_ptr<CartNotifier>()> cart) {
  CartPanelActions actions;
  actions.decrement = [cart](CartItemViewModel item) { return cart()->removeFromCart(std::move(item)); };
  actions.increment = [cart](ProductViewModel product) { return cart()->addToCart(std::move(product)); };
  actions.removeLine = [cart](CartItemViewModel item) { return cart()->removeLine(std::move(item)); };
  actions.setSendStrategy = [cart](CartItemViewModel item, SendStrategy strategy,
                                   std::optional<ProductViewModel> dependsOn) {
    return cart()->setSendStrategy(std::move(item), strategy, std::move(dependsOn));
  };
  actions.setNotes = [cart](CartItemViewModel item, std::optional<std::string> notes) {
    return cart()->setItemNotes(std::move(item), std::move(notes));
  };
  actions.setDiscount = [cart](CartItemViewModel item, std::optional<DiscountType> type, double value) {
    return cart()->setItemDiscount(std::move(item), type, value);
  };
  actions.cancelOrder = [cart](CartItemViewModel item) { return cart()->cancelMarcha(std::move(item)); };
  actions.selectCustomer = [cart](std::string id, std::string name) {
    return cart()->selectCustomer(std::move(id), std::move(name));
  };
  actions.clearCustomer = [cart] { return cart()->clearSelectedCustomer(); };
  actions.applyDiscount = [cart](DiscountType type, double value) { return cart()->applyGlobalDiscount(type, value); };
  actions.clearDiscount = [cart] { return cart()->clearGlobalDiscount(); };
  // Both parameters are bools, so swapping them would still compile. Naming the option fields
  // keeps each value with its meaning.
  actions.clearCart = [cart](bool restoreStock, bool cancelComandas) {
    return cart()->clearCart(
        CartNotifier::ClearCartOptions{.cancelComandas = cancelComandas, .restoreStock = restoreStock});
  };
  return actions;
}

// The actions are taken by value so that the callback lives in the coroutine while it is awaited.
Task<void> fireCartLineNow(CartPanelActions actions, CartItemViewModel line) {
  // Calling an empty std::function would throw, so an unbound action ends quietly here.
  if (!actions.setSendStrategy) co_return;
  auto firing = actions.setSendStrategy(std::move(line), SendStrategy::immediate, std::nullopt);
  co_await std::move(firing);
}

}  // namespace tarvex
