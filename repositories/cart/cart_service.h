// SPDX-License-Identifier: MIT
#pragma once
// CartService: the operations on the open carts and their lines, over the
// cart repository of the operation mode: tabs added, switched and removed,
// units added and taken away, the discounts, the customer and the emptying.
// Each reads the carts from their holder, writes through the cart and
// product repositories (on this device's own database each write and its
// hand-over are one job; on a client they are the server's commands),
// publishes the changed copy through the holder and writes its audit entry.
// A refusal (no stock, a sent line, a started kitchen order, an invalid
// discount) is told through the holder and changes nothing.
#include <memory>
#include <optional>
#include <string>

#include "core/async/task.h"
#include "core/providers/provider.h"
#include "data/enums/discount_type.h"
#include "repositories/cart/cart_view_models.h"

namespace tarvex {

class CartHolder;
class ProviderContainer;

struct CartClearOptions {
  bool cancelComandas = true;
  bool restoreStock = true;
};

class CartService {
 public:
  /// Reads the repositories and the sign-in from `container` at each call;
  /// lives no longer than it.
  explicit CartService(ProviderContainer& container) : container_(container) {}

  // ---- Whole carts ------------------------------------------------------------
  /// A new inactive cart with its pre-sale, appended, then made active.
  Task<void> addInstance(CartHolder& cart, std::string name);
  /// Makes the instance active, found by value and, when it changed since it
  /// was read, by id; an instance no longer shown changes nothing.
  Task<void> switchInstance(CartHolder& cart, CartInstanceViewModel instance);
  /// Cancels the cart's unstarted kitchen orders, gives every line's units
  /// back and deletes the cart; the last cart stays. Refused, with nothing
  /// changed, when one of those orders cannot be cancelled.
  Task<void> removeInstance(CartHolder& cart, CartInstanceViewModel instance);

  // ---- Lines, discount and customer of the active cart ------------------------------
  /// Reserves one unit, then joins the product's newest unsent line or starts
  /// a new one; false when refused (no stock) or undone (a failed hand-over),
  /// the reason told. A failure of the write itself is thrown.
  Task<bool> addUnit(CartHolder& cart, ProductViewModel product);
  /// One unit less; false when refused.
  Task<bool> removeUnit(CartHolder& cart, CartItemViewModel item);
  /// The whole line; false when refused.
  Task<bool> removeLine(CartHolder& cart, CartItemViewModel item);
  Task<void> applyGlobalDiscount(CartHolder& cart, DiscountType type, double value);
  Task<void> clearGlobalDiscount(CartHolder& cart);
  /// The line's own discount (none, or a value of 0, clears it); false when
  /// refused (negative, or a percentage above 100). A line no longer in the
  /// cart changes nothing.
  Task<bool> setItemDiscount(CartHolder& cart, CartItemViewModel line, std::optional<DiscountType> type, double value);
  /// The customer, with its default discount replacing the cart's.
  Task<void> selectCustomer(CartHolder& cart, std::string customerId, std::string customerName);
  Task<void> clearSelectedCustomer(CartHolder& cart);
  /// Empties the active cart; it keeps its name and pre-sale.
  Task<void> clearCart(CartHolder& cart, CartClearOptions options);

 private:
  ProviderContainer& container_;
};

/// The open carts' operations of the container.
extern const Provider<std::shared_ptr<CartService>> cartServiceProvider;

}  // namespace tarvex
