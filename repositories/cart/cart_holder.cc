// SPDX-License-Identifier: MIT
#include "repositories/cart/cart_holder.h"

#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include "core/async/cancellation.h"
#include "core/errors/state_error.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/best_effort.h"
#include "core/providers/provider_container.h"
#include "data/enums/audit_action.h"
#include "data/providers/audit_service.h"
#include "data/providers/auth_provider.h"
#include "network/sync/sync_operation_mode.h"
#include "repositories/taxes/tax_providers.h"

namespace tarvex {
namespace {

// Gives the cart's operations their shared reads of the session and their helpers over the
// published carts. The helpers keep no state: they read shownCarts, change a copy and hand the
// whole of it back through publishCart. Audit entries take two steps, as logCartAction collects
// what it needs at once and writeCartAction then writes it.
constexpr const char* kCartAuditFailure = "No se pudo registrar auditoría de carrito";

// Takes its arguments by value, so the suspended write depends on nothing of the caller's.
// Cancellation is passed on, so the awaiting operation stops too; other failures end in the log.
Task<void> writeCartAction(std::shared_ptr<AuditService> audit, std::string details,
                           std::optional<std::string> entityId) {
  try {
    auto write = audit->log(AuditAction::cartAction, "cart", std::move(details), std::move(entityId));
    co_await std::move(write);
  } catch (const OperationCancelled&) {
    throw;
  } catch (...) {
    logBestEffortFailure(kCartAuditFailure, LogLevel::error, "audit");
  }
}

}  // namespace

UserViewModel requireCartUser(ProviderContainer& container) {
  const std::optional<UserViewModel> user = container.read(authProvider);
  if (!user) throw StateError(std::string(currentL10n()->sNoHayUsuarioAutenticado()));
  return *user;
}

bool cartOnOwnDatabase(ProviderContainer& container) {
  return container.read(syncModeProvider) != SyncOperationMode::client;
}

std::vector<Tax> activeCartTaxes(ProviderContainer& container) {
  try {
    const AsyncValue<std::vector<Tax>> taxes = container.read(activeTaxesProvider);
    // A null list (still loading, or failed without a value) falls through to the same empty
    // result as an exception.
    if (const std::vector<Tax>* list = taxes.valueOrNull()) return *list;
  } catch (const std::exception&) {
    logBestEffortFailure("Active taxes not readable");
  }
  return {};
}

CartAuditEntry cartAudit(ProviderContainer& container, std::string details) {
  return CartAuditEntry{.details = std::move(details), .user = container.read(authProvider)};
}

// Not a coroutine itself: the cart and the service are read before it returns, so the entry names
// the cart that was active at the call even if the cashier switches tabs during the write.
Task<void> logCartAction(ProviderContainer& container, const CartHolder& cart, std::string details) {
  std::optional<std::string> entityId;
  std::shared_ptr<AuditService> audit;
  try {
    const std::optional<CartStateViewModel>& shown = cart.shownCarts();
    // activeInstance throws without an open cart; this check lets the entry be written without an
    // entity id instead.
    if (shown && !shown->instances.empty()) entityId = cart.activeInstance().id;
    audit = container.read(auditServiceProvider);
  } catch (...) {
    logBestEffortFailure(kCartAuditFailure, LogLevel::error, "audit");
    // A finished task, so callers can await the result in either case.
    return readyTask();
  }
  return writeCartAction(std::move(audit), std::move(details), std::move(entityId));
}

// ---- The holder's reads and copies ------------------------------------------------------

const CartStateViewModel& CartHolder::requireState() const {
  const std::optional<CartStateViewModel>& shown = shownCarts();
  if (!shown) throw StateError("Cart state is not loaded yet");
  return *shown;
}

// Returns a copy, which stays valid when a later publish replaces the carts.
CartInstanceViewModel CartHolder::activeInstance() const {
  const CartStateViewModel& cart = requireState();
  if (cart.instances.empty()) throw StateError("There is no open cart");
  return cart.activeInstance();
}

std::optional<CartInstanceViewModel> CartHolder::instanceById(const std::string& id) const {
  for (const CartInstanceViewModel& instance : requireState().instances) {
    if (instance.id == id) return instance;
  }
  return std::nullopt;
}

void CartHolder::replaceInstance(const CartInstanceViewModel& replacement) {
  // Starts from the carts published now, so changes to other tabs since the operation began are
  // kept.
  CartStateViewModel next = requireState();
  bool found = false;
  for (CartInstanceViewModel& instance : next.instances) {
    if (instance.id == replacement.id) {
      instance = replacement;
      found = true;
    }
  }
  if (found) publishCart(std::move(next));
}

void CartHolder::publishLines(const std::string& instanceId, std::vector<CartItemViewModel> items) {
  std::optional<CartInstanceViewModel> instance = instanceById(instanceId);
  // The cart may have been closed while the operation ran; its lines are then dropped.
  if (!instance) return;
  instance->items = std::move(items);
  replaceInstance(*instance);
}

}  // namespace tarvex
