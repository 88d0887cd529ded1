// SPDX-License-Identifier: MIT
#pragma once
// The actions the cart panel's widgets run, each bound to an operation of the
// cart's state holder. The widgets hold no business data: they call these,
// and a refused operation is reported by the state holder itself.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/async/task.h"
#include "data/enums/discount_type.h"
#include "data/enums/send_strategy.h"
#include "repositories/cart/cart_view_models.h"

namespace tarvex {

class CartNotifier;

struct CartPanelActions {
  // Lines (true when the change was made).
  std::function<Task<bool>(CartItemViewModel)> decrement;
  std::function<Task<void>(ProductViewModel)> increment;
  std::function<Task<bool>(CartItemViewModel, SendStrategy, std::optional<ProductViewModel>)> setSendStrategy;
  std::function<Task<bool>(CartItemViewModel, std::optional<std::string>)> setNotes;
  /// The line's own discount; none clears it.
  std::function<Task<bool>(CartItemViewModel, std::optional<DiscountType>, double)> setDiscount;
  std::function<Task<bool>(CartItemViewModel)> removeLine;
  std::function<Task<bool>(CartItemViewModel)> cancelOrder;
  // Header.
  std::function<Task<void>(std::string, std::string)> selectCustomer;
  std::function<Task<void>()> clearCustomer;
  std::function<Task<void>(DiscountType, double)> applyDiscount;
  std::function<Task<void>()> clearDiscount;
  // Footer.
  std::function<Task<void>(bool restoreStock, bool cancelComandas)> clearCart;
};

/// Every action bound to its operation of `cart`.
CartPanelActions cartPanelActionsFor(std::shared_ptr<CartNotifier> cart);
/// Every action bound to its operation of the state holder `cart` gives at
/// the time of the action (a screen's, which is built anew on a sign-in).
CartPanelActions cartPanelActionsFor(std::function<std::shared_ptr<CartNotifier>()> cart);

/// Sets the line's strategy to immediate through `setSendStrategy`.
Task<void> fireCartLineNow(CartPanelActions actions, CartItemViewModel line);

}  // namespace tarvex
