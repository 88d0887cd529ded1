// SPDX-License-Identifier: MIT
#pragma once
// CartHolder: what the cart's operations (lines, kitchen orders, checkout) see
// of the state holder that shows the open carts: the carts as published, the
// copies an operation publishes, and the road of what the cashier is told.
// The point of sale's cart state holder implements it; the operations keep
// no cart of their own. Below it, what every operation reads of the session:
// the signed-in user, the mode, the active taxes, the cart's audit entries.
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "data/models/user_view_model.h"
#include "data/tables/taxes.h"
#include "repositories/cart/cart_repository.h"
#include "repositories/cart/cart_view_models.h"

namespace tarvex {

class AsyncScope;
class ProviderContainer;
class Refusal;

class CartHolder {
 public:
  virtual ~CartHolder() = default;

  /// The published carts; none while the first build loads.
  virtual const std::optional<CartStateViewModel>& shownCarts() const = 0;
  /// Publishes an operation's copy; a build from the stored carts confirms it.
  virtual void publishCart(CartStateViewModel cart) = 0;
  /// Where an operation's follow-up that nobody awaits runs: it ends with the holder.
  virtual AsyncScope& operationScope() = 0;

  /// A business rule refused; nothing changed.
  virtual void refuse(const Refusal& refusal) = 0;
  /// A message of the point of sale's own, in the current language.
  virtual void tell(std::string message) = 0;
  virtual void tellFailure(std::exception_ptr error) = 0;

  /// The current carts, also while a rebuild loads.
  /// @throw StateError "Cart state is not loaded yet"
  const CartStateViewModel& requireState() const;
  /// @throw StateError also when no cart is open
  CartInstanceViewModel activeInstance() const;
  /// The published instance with that id.
  std::optional<CartInstanceViewModel> instanceById(const std::string& id) const;
  /// Publishes the carts with the instance of the same id replaced; nothing
  /// when that cart is no longer shown.
  void replaceInstance(const CartInstanceViewModel& replacement);
  /// Publishes the cart's lines as an operation left them.
  void publishLines(const std::string& instanceId, std::vector<CartItemViewModel> items);
};

// ---- What the cart's operations read of the session -------------------------------------

/// @throw StateError sNoHayUsuarioAutenticado while nobody is signed in
UserViewModel requireCartUser(ProviderContainer& container);
/// True on this device's own database (local and server mode).
bool cartOnOwnDatabase(ProviderContainer& container);
/// The active taxes as last read; none while they load or cannot be read.
std::vector<Tax> activeCartTaxes(ProviderContainer& container);
/// The audit entry a whole-cart write (a tab added or removed, a cart
/// emptied) writes in its own transaction, for the signed-in user.
CartAuditEntry cartAudit(ProviderContainer& container, std::string details);
/// The cart action's audit entry on the active cart, best effort: a failure
/// is logged, never raised.
Task<void> logCartAction(ProviderContainer& container, const CartHolder& cart, std::string details);

}  // namespace tarvex
