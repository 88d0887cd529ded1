// SPDX-License-Identifier: MIT
#pragma once
// CartKitchenOrders: the kitchen orders of the open carts' lines. A line's
// send strategy and notes, the order made or changed for it, the release of
// orders waiting for a product, and the cancellation of the unstarted orders
// a removed line or cart leaves. It writes through the mode's cart and
// kitchen-order repositories and publishes its copies through the cart's
// holder; a refusal is told there and changes nothing.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/providers/provider.h"
#include "data/enums/comanda_status.h"
#include "data/enums/send_strategy.h"
#include "data/tables/comandas.h"
#include "repositories/cart/cart_view_models.h"

namespace tarvex {

class CartHolder;
class ProviderContainer;

class CartKitchenOrders {
 public:
  /// Reads the repositories, the sign-in and the rights from `container` at
  /// each call; lives no longer than it.
  explicit CartKitchenOrders(ProviderContainer& container) : container_(container) {}

  /// Stores when the line goes to its area and brings its kitchen order in
  /// line: created ("pendiente", or "bloqueado" while `dependsOn` is not
  /// ready), changed, or cancelled for notSent. false when refused (the
  /// message told) or when no order could be made (no open turn, the area gone).
  /// @throw std::invalid_argument afterProductReady without `dependsOn`
  Task<bool> setSendStrategy(CartHolder& cart, CartItemViewModel line, SendStrategy strategy,
                             std::optional<ProductViewModel> dependsOn);
  /// Stores the line's notes (trimmed; blank clears them) and carries them to
  /// its unstarted kitchen-order items; false when refused.
  Task<bool> setItemNotes(CartHolder& cart, CartItemViewModel line, std::optional<std::string> notes);
  /// Cancels the line's unstarted orders and makes it notSent; false when one
  /// has started (no message) or a cancellation was refused (its message).
  Task<bool> cancelMarcha(CartHolder& cart, CartItemViewModel line);

  /// The orders of the line in the instance's pre-sale.
  Task<std::vector<Comanda>> comandasForLine(CartInstanceViewModel instance, CartItemViewModel item);
  /// Cancels the line's unstarted orders before it goes; false (the refusal
  /// told) when one has started or cannot be cancelled.
  Task<bool> cancelLineOrders(CartHolder& cart, CartInstanceViewModel instance, CartItemViewModel line);
  /// Cancels every unstarted order of the instance's pre-sale; false (the
  /// refusal told) when one cannot be cancelled.
  Task<bool> cancelUnstartedForInstance(CartHolder& cart, CartInstanceViewModel instance, std::string reason);
  /// Cancels the unstarted orders; false, with the refusal told, when one
  /// has started and `startedRefuses`, the user may not cancel or a
  /// cancellation fails.
  Task<bool> cancelComandas(CartHolder& cart, std::vector<Comanda> comandas, std::string reason, bool startedRefuses);

  struct EnsureComanda {
    std::optional<std::string> dependsOnProductId{};
    std::optional<std::int64_t> linesOfProduct{};
    std::optional<std::string> preSaleId{};
    std::optional<std::string> workingTurnId{};  ///< none: the open turn, read
  };
  /// Creates the line's order with `status`, or sets its unstarted ones to
  /// it; false when no order could be made.
  Task<bool> ensureComandaForLine(CartHolder& cart, CartItemViewModel line, ComandaStatus status,
                                  EnsureComanda options);

 private:
  Task<void> releaseIfParentResolved(std::string preSaleId, std::string parentProductId);

  ProviderContainer& container_;
};

/// The open carts' kitchen-order operations of the container.
extern const Provider<std::shared_ptr<CartKitchenOrders>> cartKitchenOrdersProvider;

}  // namespace tarvex
