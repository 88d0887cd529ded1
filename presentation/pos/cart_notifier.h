// SPDX-License-Identifier: MIT
#pragma once

// CartNotifier: the sales screen's state holder, the signed-in user's open
// carts as one CartStateViewModel.
//
// The stored carts are the truth. The state holder listens to the stored
// carts, the user, the repositories and the active taxes, and rebuilds its
// whole state from the rows on every change (CartViewBuilder). The
// operations are the cart service's (lines, discounts, customer, tabs), the
// cart's kitchen orders' and the checkout's (repositories/): each reads the
// carts from this holder, writes through the mode's repositories, publishes
// a changed copy here at once, which the next build from the stored carts
// replaces. The screens call them through this holder, which holds the
// provider alive until each has ended.
//
// Refusals (no stock, a sent line, a started kitchen order, an invalid
// discount, a kitchen order the user may not cancel) are published through
// the notification holder and change nothing; the operation completes.

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "core/async/shared_task.h"
#include "core/async/spawn.h"
#include "core/async/task.h"
#include "core/providers/notifier.h"
#include "core/providers/provider_container.h"
#include "core/streams/subscription.h"
#include "presentation/pos/cart_view_builder.h"
#include "repositories/cart/cart_holder.h"
#include "repositories/cart/cart_service.h"
#include "repositories/cart/cart_view_models.h"
#include "repositories/sales/cart_checkout.h"

namespace tarvex {

class CartKitchenOrders;

/// What the sales screen reads: the latest cart (kept readable while a
/// rebuild loads), whether a rebuild is under way, and the error the last
/// rebuild ended with.
struct CartState {
  std::optional<CartStateViewModel> cart;
  bool isLoading = true;
  std::exception_ptr error;

  bool hasValue() const noexcept { return cart.has_value(); }
  bool operator==(const CartState& other) const {
    return cart == other.cart && isLoading == other.isLoading && error == other.error;
  }
};

class CartNotifier : public Notifier<CartState>, public CartHolder {
 public:
  using Payment = CartPayment;
  using ClearCartOptions = CartClearOptions;

  /// Listens through `ref` (the cart provider's own build) for as long as
  /// that build lives, and starts the first build.
  explicit CartNotifier(Ref ref);
  ~CartNotifier() override;

  // ---- Whole carts (CartService) ----------------------------------------------------
  Task<void> addInstance(std::string name);
  Task<void> switchInstance(CartInstanceViewModel instance);
  Task<void> removeInstance(CartInstanceViewModel instance);

  // ---- Hooks of the catalogue (synchronous, nothing written) ---------------------
  void clearAreaForCartItems(const std::string& areaId);
  void refreshProductInCart(const ProductViewModel& product);

  // ---- Lines, discount and customer of the active cart (CartService) ------------------
  /// Queued behind the additions before it (CartService::addUnit).
  Task<void> addToCart(ProductViewModel product);
  /// addToCart telling whether the unit went into the cart: false when it
  /// was refused (no stock) or undone (a failed hand-over), the reason
  /// having been published. A failure of the write itself is thrown.
  Task<bool> addToCartReporting(ProductViewModel product);
  Task<bool> removeFromCart(CartItemViewModel item);
  Task<bool> removeLine(CartItemViewModel item);
  Task<void> applyGlobalDiscount(DiscountType type, double value);
  Task<void> clearGlobalDiscount();
  Task<bool> setItemDiscount(CartItemViewModel line, std::optional<DiscountType> type, double value);
  Task<void> selectCustomer(std::string customerId, std::string customerName);
  Task<void> clearSelectedCustomer();
  Task<void> clearCart(ClearCartOptions options);
  Task<void> clearCart() { return clearCart(ClearCartOptions{}); }

  // ---- Kitchen orders of the active cart's lines (CartKitchenOrders) --------------------
  Task<bool> setSendStrategy(CartItemViewModel line, SendStrategy strategy,
                             std::optional<ProductViewModel> dependsOn = std::nullopt);
  Task<bool> setItemNotes(CartItemViewModel line, std::optional<std::string> notes);
  Task<bool> cancelMarcha(CartItemViewModel line);

  // ---- Checkout (CartCheckout) --------------------------------------------------------
  Task<std::optional<std::string>> processPayment(Payment payment);
  bool hasPendingComandas() const noexcept;
  Task<bool> sendPendingComandas();
  bool paymentInProgress() const noexcept;

  // ---- What the operations see (CartHolder) -------------------------------------------
  const std::optional<CartStateViewModel>& shownCarts() const override;
  void publishCart(CartStateViewModel cart) override;
  AsyncScope& operationScope() override;
  void refuse(const Refusal& refusal) override;
  void tell(std::string message) override;
  void tellFailure(std::exception_ptr error) override;

 private:
  void scheduleRebuild();
  static Task<void> rebuildInto(CartNotifier* self, std::uint64_t generation);
  Task<CartStateViewModel> buildState();
  /// Publishes a copy no build needs to confirm (the catalogue's hooks
  /// change only what is shown).
  void show(CartStateViewModel cart);

  static Task<bool> queuedAdd(CartNotifier* self, std::shared_ptr<SharedTask<bool>> previous,
                              ProductViewModel product);
  static Task<void> awaitAdd(std::shared_ptr<SharedTask<bool>> queued);
  /// Holds the provider alive while `work` runs.
  template <class T>
  Task<T> alive(Task<T> work);

  Ref ref_;
  AsyncScope scope_;
  CartViewBuilder builder_{ref_, scope_};
  std::shared_ptr<CartService> service_;
  std::shared_ptr<CartKitchenOrders> kitchen_;
  std::unique_ptr<CartCheckout> checkout_;
  std::uint64_t generation_ = 0;
  bool listeningToTaxes_ = false;
  std::shared_ptr<SharedTask<bool>> addQueue_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

template <class T>
Task<T> CartNotifier::alive(Task<T> work) {
  Subscription hold = ref_.keepAlive();
  co_return co_await std::move(work);
}

}  // namespace tarvex
