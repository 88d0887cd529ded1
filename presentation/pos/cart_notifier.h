// SPDX-License-Identifier: MIT
#pragma once

// CartNotifier: the sales screen's state holder, the signed-in user's open
// carts as one CartStateViewModel and every operation that changes them.
//
// The stored carts are the truth. An operation writes through the cart,
// kitchen-order, product and sales repositories of the operation mode (on
// this device's own database each write and its hand-over are one job; on a
// client they are the server's commands), publishes a changed copy at once
// and writes its audit entry. Independently the state holder listens to the
// stored carts, the user, the repositories and the active taxes, and rebuilds
// its whole state from the rows on every change, replacing the published
// copies.
//
// Refusals (no stock, a sent line, a started kitchen order, an invalid
// discount, a kitchen order the user may not cancel) are published through
// the notification holder and change nothing; the operation completes.
// Every public operation holds the provider alive until it has ended.

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/async/shared_task.h"
#include "core/async/spawn.h"
#include "core/async/task.h"
#include "core/providers/notifier.h"
#include "core/providers/provider_container.h"
#include "core/streams/subscription.h"
#include "data/models/cart_with_items.h"
#include "data/models/user_view_model.h"
#include "data/session/table_set.h"
#include "data/tables/comandas.h"
#include "data/tables/pre_sales.h"
#include "network/sync/hand_over_values.h"
#include "presentation/pos/cart_view_models.h"
#include "repositories/cart/cart_repository.h"

namespace tarvex {

class AppException;
class CartCheckout;
class PreSaleRepository;
class ProductRepository;
class Refusal;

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

class CartNotifier : public Notifier<CartState> {
 public:
  /// Listens through `ref` (the cart provider's own build) for as long as
  /// that build lives, and starts the first build.
  explicit CartNotifier(Ref ref);
  ~CartNotifier() override;

  // ---- Whole carts ------------------------------------------------------------
  /// A new inactive cart with its pre-sale, appended, then made active.
  Task<void> addInstance(std::string name);
  /// Makes the instance active, found by value and, when it changed since it
  /// was read, by id; an instance no longer in the state changes nothing.
  Task<void> switchInstance(CartInstanceViewModel instance);
  /// Cancels the cart's unstarted kitchen orders, gives every line's units
  /// back and deletes the cart; the last cart stays. Refused, with nothing
  /// changed, when one of those orders cannot be cancelled.
  Task<void> removeInstance(CartInstanceViewModel instance);

  // ---- Hooks of the catalogue (synchronous, nothing written) ---------------------
  void clearAreaForCartItems(const std::string& areaId);
  void refreshProductInCart(const ProductViewModel& product);

  // ---- Lines, discount and customer of the active cart ------------------------------
  /// Queued behind the additions before it: reserves one unit, then joins
  /// the product's newest unsent line or starts a new one.
  Task<void> addToCart(ProductViewModel product);
  /// addToCart telling whether the unit went into the cart: false when it
  /// was refused (no stock) or undone (a failed hand-over), the reason
  /// having been published. A failure of the write itself is thrown.
  Task<bool> addToCartReporting(ProductViewModel product);
  /// One unit less; false when refused.
  Task<bool> removeFromCart(CartItemViewModel item);
  /// The whole line; false when refused.
  Task<bool> removeLine(CartItemViewModel item);
  Task<void> applyGlobalDiscount(DiscountType type, double value);
  Task<void> clearGlobalDiscount();
  /// The line's own discount (none, or a value of 0, clears it); false when
  /// refused (negative, or a percentage above 100). A line no longer in the
  /// cart changes nothing.
  Task<bool> setItemDiscount(CartItemViewModel line, std::optional<DiscountType> type, double value);
  /// The customer, with its default discount replacing the cart's.
  Task<void> selectCustomer(std::string customerId, std::string customerName);
  Task<void> clearSelectedCustomer();
  struct ClearCartOptions {
    bool cancelComandas = true;
    bool restoreStock = true;
  };
  /// Empties the active cart; it keeps its name and pre-sale.
  Task<void> clearCart(ClearCartOptions options);
  Task<void> clearCart() { return clearCart(ClearCartOptions{}); }

  /// Cancels every unstarted kitchen order of the instance's pre-sale; false
  /// (a refusal published, nothing cancelled by this call's later steps) when
  /// one cannot be cancelled.
  Task<bool> cancelUnstartedComandasForInstance(CartInstanceViewModel instance);

  // ---- Kitchen orders of the active cart's lines ------------------------------------
  /// Stores when the line goes to its area and brings its kitchen order in
  /// line: created ("pendiente", or "bloqueado" while `dependsOn` is not
  /// ready), changed, or cancelled for notSent. false when refused (the
  /// message published) or when no order could be made (no open turn, the
  /// area gone).
  /// @throw std::invalid_argument afterProductReady without `dependsOn`
  Task<bool> setSendStrategy(CartItemViewModel line, SendStrategy strategy,
                             std::optional<ProductViewModel> dependsOn = std::nullopt);
  /// Stores the line's notes (trimmed; blank clears them) and carries them to
  /// its unstarted kitchen-order items; false when refused.
  Task<bool> setItemNotes(CartItemViewModel line, std::optional<std::string> notes);
  /// Cancels the line's unstarted orders and makes it notSent; false when one
  /// has started (no message) or a cancellation was refused (its message).
  Task<bool> cancelMarcha(CartItemViewModel line);

  // ---- Checkout -------------------------------------------------------------------
  /// What the payment dialog confirmed; amounts in the base currency.
  struct Payment {
    std::string method{};  ///< the payment method's id
    double amountPaid = 0;
    double change = 0;
    std::optional<std::string> currencyId{};
    std::optional<std::string> customerId{};
    std::optional<std::string> evidence{};
    double exchangeRate = 1;
    double total = 0;  ///< the grand total the dialog showed
  };
  /// Sells the active cart: the new sale's id, or none when refused, failed
  /// or undone (the reason published). A stored sale whose kitchen orders
  /// could not all be made is still reported: its id comes back.
  Task<std::optional<std::string>> processPayment(Payment payment);
  /// A stored sale left lines without their kitchen order.
  bool hasPendingComandas() const noexcept;
  /// Makes the kitchen orders the last sale could not; true when none is
  /// left (the failure published otherwise).
  Task<bool> sendPendingComandas();

  // ---- For the checkout and the kitchen-order operations ------------------------------
  /// The current cart, also while a rebuild loads.
  /// @throw StateError "Cart state is not loaded yet"
  const CartStateViewModel& requireState() const;
  bool paymentInProgress() const noexcept;

 private:
  // The checkout use case reads the active cart and publishes its copies
  // through the helpers below.
  friend class CartCheckout;

  struct Inputs;
  // Building.
  void scheduleRebuild();
  static Task<void> rebuildInto(CartNotifier* self, std::uint64_t generation);
  Task<CartStateViewModel> buildState();
  Task<CartInstanceViewModel> defaultInstanceFor(std::string userId, std::vector<Tax> taxes);
  /// The user's first cart and its pre-sale. Static: it may settle after the holder has gone.
  static Task<CartInstanceViewModel> createDefault(std::shared_ptr<CartRepository> carts, std::string userId,
                                                   std::vector<Tax> taxes);
  Task<std::optional<PreSale>> preSaleForInstance(std::string instanceId);
  Task<std::optional<PreSale>> lookUpPreSale(std::shared_ptr<PreSaleRepository> preSales, std::string instanceId);

  // Shared helpers.
  UserViewModel requireUser();
  CartInstanceViewModel activeInstance() const;
  std::vector<Tax> currentTaxes();
  /// Publishes an operation's copy; with `confirm` a build from the stored
  /// carts follows (the catalogue's hooks change only what is shown).
  void publishCart(CartStateViewModel cart, bool confirm = true);
  /// Publishes the state with the instance of the same id replaced; nothing
  /// when that cart is no longer in the state.
  void replaceInstance(const CartInstanceViewModel& replacement);
  /// The instance of the current state with that id.
  std::optional<CartInstanceViewModel> instanceById(const std::string& id) const;
  /// Publishes the cart's lines as an operation left them.
  void publishLines(const std::string& instanceId, std::vector<CartItemViewModel> items);
  void publishFailure(std::exception_ptr error);
  Task<void> logCartAction(std::string details);
  /// The audit entry a whole-cart write (a tab added or removed, a cart
  /// emptied) writes in its own transaction, for the signed-in user.
  CartAuditEntry cartAudit(std::string details);
  /// True on this device's own database (local and server mode).
  bool shouldSync();
  std::shared_ptr<CartRepository> carts();
  std::shared_ptr<PreSaleRepository> preSales();
  std::shared_ptr<ProductRepository> products();
  void refuse(const Refusal& refusal);
  void notify(const AppException& exception);
  void notifyCaught(std::exception_ptr error);
  /// Holds the provider alive while `work` runs.
  template <class T>
  Task<T> alive(Task<T> work);

  // Kitchen orders of lines and carts.
  Task<std::vector<Comanda>> comandasForLine(CartInstanceViewModel instance, CartItemViewModel item);
  struct EnsureComanda {
    std::optional<std::string> dependsOnProductId{};
    std::optional<std::int64_t> linesOfProduct{};
    std::optional<std::string> preSaleId{};
    std::optional<std::string> workingTurnId{};  ///< none: the open turn, read
  };
  /// Creates the line's order with `status`, or sets its unstarted ones to
  /// it; false when no order could be made.
  Task<bool> ensureComandaForLine(CartItemViewModel line, ComandaStatus status, EnsureComanda options);
  bool wouldCreateDependencyCycle(const std::string& productId, const std::string& dependsOnProductId) const;
  Task<void> releaseIfParentResolved(std::string preSaleId, std::string parentProductId);
  Task<bool> setSendStrategyNow(CartItemViewModel line, SendStrategy strategy, std::optional<ProductViewModel> dependsOn);
  Task<bool> setItemNotesNow(CartItemViewModel line, std::optional<std::string> notes);
  Task<bool> cancelMarchaNow(CartItemViewModel line);

  /// Cancels the unstarted orders; false, with the refusal published, when
  /// one has started, the user may not cancel or a cancellation fails.
  Task<bool> cancelComandas(std::vector<Comanda> comandas, std::string reason, bool startedRefuses);

  // The operations' bodies.
  Task<void> addInstanceNow(std::string name);
  Task<void> switchInstanceNow(CartInstanceViewModel instance);
  Task<void> removeInstanceNow(CartInstanceViewModel instance);
  static Task<bool> queuedAdd(CartNotifier* self, std::shared_ptr<SharedTask<bool>> previous,
                              ProductViewModel product);
  static Task<void> awaitAdd(std::shared_ptr<SharedTask<bool>> queued);
  Task<bool> addToCartNow(ProductViewModel product);
  Task<bool> cancelUnstartedNow(CartInstanceViewModel instance, std::string reason);
  Task<bool> removeFromCartNow(CartItemViewModel item);
  Task<bool> removeLineNow(CartItemViewModel item);
  bool validateDiscount(std::optional<DiscountType> type, double value);
  Task<void> applyGlobalDiscountNow(DiscountType type, double value);
  Task<void> clearGlobalDiscountNow();
  Task<bool> setItemDiscountNow(CartItemViewModel line, std::optional<DiscountType> type, double value);
  Task<void> selectCustomerNow(std::string customerId, std::string customerName);
  Task<void> clearSelectedCustomerNow();
  Task<void> clearCartNow(ClearCartOptions options);

  Ref ref_;
  AsyncScope scope_;
  std::uint64_t generation_ = 0;
  bool listeningToTaxes_ = false;
  std::optional<CartInstanceViewModel> defaultInstance_;
  std::optional<std::string> defaultInstanceUserId_;
  std::optional<SharedTask<CartInstanceViewModel>> pendingDefault_;
  std::map<std::string, SharedTask<std::optional<PreSale>>> pendingPreSales_;
  std::shared_ptr<SharedTask<bool>> addQueue_;
  std::unique_ptr<CartCheckout> checkout_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

template <class T>
Task<T> CartNotifier::alive(Task<T> work) {
  Subscription hold = ref_.keepAlive();
  co_return co_await std::move(work);
}

}  // namespace tarvex
