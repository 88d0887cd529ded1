// SPDX-License-Identifier: MIT
// The operations of CartNotifier that send the active cart's lines to their
// preparation areas: a line's send strategy and notes, the kitchen order made
// or changed for it, and the release of orders waiting for a product.
#include <algorithm>
#include <set>
#include <stdexcept>
#include <utility>

#include "core/async/cancellation.h"
#include "core/l10n/app_exception.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/best_effort.h"
#include "core/utils/app_logger.h"
#include "core/utils/text_normalizer.h"
#include "data/enums/enum_support.h"
#include "presentation/pos/cart_notifier.h"
#include "repositories/areas/areas_repository.h"
#include "repositories/areas/areas_repository_provider.h"
#include "repositories/cart/cart_repository.h"
#include "repositories/comandas/comandas_repository_provider.h"
#include "repositories/pre_sales/pre_sale_repository.h"
#include "repositories/working_turns/working_turn_repository.h"
#include "repositories/working_turns/working_turn_repository_provider.h"

namespace tarvex {
namespace {

// Sends, holds back or withdraws a cart line's kitchen order and keeps the line's strategy and
// notes in step with it. A strategy change checks the line, reads its orders, stores the strategy,
// publishes the line and last creates or changes the order; going back to unsent cancels the
// orders before anything is stored. Unstarted orders may still be changed, started ones block the
// change, and cancelled ones count as neither. Before publishing, the cart is fetched again by id,
// because other operations may have changed it during the waits.
bool kitchenLineOrderUnstarted(ComandaStatus status) {
  return status == ComandaStatus::pendiente || status == ComandaStatus::bloqueado;
}

// Whatever is neither pendiente, bloqueado nor cancelado counts as started, so a status added to
// the enum later blocks edits until it is listed above.
bool kitchenLineOrderStarted(ComandaStatus status) {
  return !kitchenLineOrderUnstarted(status) && status != ComandaStatus::cancelado;
}

// Trims the note and turns a blank one into no value, so that a field with only spaces equals a
// missing note in the unchanged check of setItemNotesNow. For two spaces, "sin sal" and one more
// space, first is 2 and last is 8, which keeps the 7 characters between.
std::optional<std::string> kitchenLineNotes(const std::optional<std::string>& given) {
  if (!given) return std::nullopt;
  const auto first = given->find_first_not_of(" \t\r\n\f\v");
  if (first == std::string::npos) return std::nullopt;
  const auto last = given->find_last_not_of(" \t\r\n\f\v");
  return given->substr(first, last - first + 1);
}

std::int64_t kitchenLinesOfProduct(const std::vector<CartItemViewModel>& lines, const std::string& productId) {
  return std::count_if(lines.begin(), lines.end(),
                       [&](const CartItemViewModel& line) { return line.product.id == productId; });
}

}  // namespace

// ---- Public operations ----------------------------------------------------------------

Task<bool> CartNotifier::setSendStrategy(CartItemViewModel line, SendStrategy strategy,
                                         std::optional<ProductViewModel> dependsOn) {
  return alive(setSendStrategyNow(std::move(line), strategy, std::move(dependsOn)));
}

Task<bool> CartNotifier::setItemNotes(CartItemViewModel line, std::optional<std::string> notes) {
  return alive(setItemNotesNow(std::move(line), std::move(notes)));
}

Task<bool> CartNotifier::cancelMarcha(CartItemViewModel line) { return alive(cancelMarchaNow(std::move(line))); }

Task<bool> CartNotifier::setSendStrategyNow(CartItemViewModel line, SendStrategy strategy,
                                            std::optional<ProductViewModel> dependsOn) {
  const CartInstanceViewModel instance = activeInstance();
  // The argument may be an older copy, so it only supplies the id; everything below works on the
  // stored line.
  const auto stored = std::find_if(instance.items.begin(), instance.items.end(),
                                   [&](const CartItemViewModel& candidate) { return candidate.id == line.id; });
  if (stored == instance.items.end()) {
    notify(AppException::custom(std::string(currentL10n()->sItemEliminado())));
    co_return false;
  }
  const CartItemViewModel current = *stored;
  const bool awaits = strategy == SendStrategy::afterProductReady;
  // A missing dependsOn is a caller's mistake and throws, while a wrong choice by the user is
  // notified and returns false. The later uses of dependsOn, all under awaits, rely on this check.
  if (awaits && !dependsOn) throw std::invalid_argument("dependsOn is required for afterProductReady");
  if (awaits) {
    if (dependsOn->id == current.product.id) {
      notify(AppException::custom(std::string(currentL10n()->sUnProductoNoPuedeDependerDeSiMismo())));
      co_return false;
    }
    if (kitchenLinesOfProduct(instance.items, dependsOn->id) == 0) {
      notify(AppException::custom(std::string(currentL10n()->sElProductoDelQueDependeDebeEstarEn())));
      co_return false;
    }
  }
  // notSent needs no area, so a line whose product has lost its area can still be withdrawn.
  if (strategy != SendStrategy::notSent && (!current.product.areaId || current.product.areaId->empty())) {
    notify(AppException::custom(std::string(currentL10n()->sEsteProductoNoTieneAreaDePreparacion())));
    co_return false;
  }
  if (awaits && wouldCreateDependencyCycle(current.product.id, dependsOn->id)) {
    notify(AppException::custom(std::string(currentL10n()->sNoSePermiteUnaDependenciaCiclica())));
    co_return false;
  }

  auto read = comandasForLine(instance, current);
  std::vector<Comanda> orders = co_await std::move(read);
  if (std::any_of(orders.begin(), orders.end(), [](const Comanda& order) { return kitchenLineOrderStarted(order.status); })) {
    notify(AppException::custom(std::string(currentL10n()->sNoSePuedeCambiarLaMarchaComandaEnPreparacion())));
    co_return false;
  }
  if (strategy == SendStrategy::notSent) {
    // A refused cancellation (the user's role) is published by cancelComandas
    // and keeps the line sent: the kitchen still has its order.
    auto cancelled = cancelComandas(std::move(orders), std::string(currentL10n()->sEstrategiaDeMarchaCambiadaANoMarchado()), true);
    if (!co_await std::move(cancelled)) co_return false;
  }

  const std::optional<std::string> awaitedId = awaits ? std::optional<std::string>(dependsOn->id) : std::nullopt;
  CartItemViewModel updated = current;
  updated.sendStrategy = strategy;
  updated.dependsOnProductId = awaitedId;
  auto store = carts()->updateItemSendStrategy(instance.id, current.id, awaitedId, strategy);
  co_await std::move(store);
  // The waits above let other operations publish, and writing back the first copy would undo them.
  // If the instance is gone, nothing is published.
  if (std::optional<CartInstanceViewModel> now = instanceById(instance.id)) {
    for (CartItemViewModel& candidate : now->items) {
      if (candidate.id == updated.id) {
        candidate.sendStrategy = strategy;
        candidate.dependsOnProductId = awaitedId;
      }
    }
    replaceInstance(*now);
  }
  std::string details = "Estrategia de marcha: " + current.product.name + " -> " + std::string(enumName(strategy));
  if (awaits) details += " (depende de " + dependsOn->name + ")";
  co_await logCartAction(std::move(details));

  // The strategy is already stored here, so a false from ensureComandaForLine, for example without
  // an open turn, tells only that the kitchen order was not ensured.
  switch (strategy) {
    case SendStrategy::notSent:
      co_return true;
    case SendStrategy::immediate: {
      auto ensure = ensureComandaForLine(updated, ComandaStatus::pendiente, EnsureComanda{});
      co_return co_await std::move(ensure);
    }
    case SendStrategy::afterProductReady: {
      auto ensure = ensureComandaForLine(updated, ComandaStatus::bloqueado, EnsureComanda{.dependsOnProductId = awaitedId});
      co_return co_await std::move(ensure);
    }
  }
  co_return false;
}

// Withdraws the line from the kitchen by cancelling its orders and then setting notSent. A started
// order gives false without a notification, unlike in setSendStrategyNow.
Task<bool> CartNotifier::cancelMarchaNow(CartItemViewModel line) {
  const CartInstanceViewModel instance = activeInstance();
  auto read = comandasForLine(instance, line);
  std::vector<Comanda> orders = co_await std::move(read);
  if (std::any_of(orders.begin(), orders.end(), [](const Comanda& order) { return kitchenLineOrderStarted(order.status); })) {
    co_return false;
  }
  auto cancelled = cancelComandas(std::move(orders), std::string(currentL10n()->sEstrategiaDeMarchaCambiadaANoMarchado()), true);
  if (!co_await std::move(cancelled)) co_return false;
  // setSendStrategyNow reads the orders again, but those cancelled above count neither as started
  // nor as something to cancel, so it goes on to store notSent and clear the dependency.
  auto unsend = setSendStrategyNow(std::move(line), SendStrategy::notSent, std::nullopt);
  co_await std::move(unsend);
  co_return true;
}

Task<bool> CartNotifier::setItemNotesNow(CartItemViewModel line, std::optional<std::string> notes) {
  if (line.isSent()) {
    notify(AppException::custom(std::string(currentL10n()->sNoSePuedeModificarUnProductoYa())));
    co_return false;
  }
  const CartInstanceViewModel instance = activeInstance();
  const auto stored = std::find_if(instance.items.begin(), instance.items.end(),
                                   [&](const CartItemViewModel& candidate) { return candidate.id == line.id; });
  if (stored == instance.items.end()) co_return false;
  const CartItemViewModel current = *stored;
  const std::optional<std::string> cleaned = kitchenLineNotes(notes);
  // An unchanged note succeeds without a write, a log entry or a look at the orders.
  if (cleaned == current.notes) co_return true;

  std::vector<Comanda> unstarted;
  if (instance.preSaleId && !instance.preSaleId->empty()) {
    auto read = comandasForLine(instance, current);
    std::vector<Comanda> orders = co_await std::move(read);
    for (Comanda& order : orders) {
      if (kitchenLineOrderStarted(order.status)) {
        notify(AppException::custom(std::string(currentL10n()->sNoSePuedeEditarLaNotaComandaEnPreparacion())));
        co_return false;
      }
      if (kitchenLineOrderUnstarted(order.status)) unstarted.push_back(std::move(order));
    }
  }

  CartItemViewModel updated = current;
  updated.notes = cleaned;
  auto store = carts()->updateItemNotes(instance.id, current.id, cleaned);
  co_await std::move(store);
  if (std::optional<CartInstanceViewModel> now = instanceById(instance.id)) {
    for (CartItemViewModel& candidate : now->items) {
      if (candidate.id == updated.id) candidate.notes = cleaned;
    }
    replaceInstance(*now);
  }
  co_await logCartAction("Nota " + current.product.name + ": " + cleaned.value_or("(sin nota)"));

  std::shared_ptr<ComandasRepository> comandas = ref_.read(comandasRepositoryProvider);
  for (const Comanda& order : unstarted) {
    // The line's note is already stored, so an order that can't take it is only logged and the
    // next one is still tried. Cancellation of the operation must pass through and end the loop.
    try {
      auto write = comandas->updateComandaItemNotes(current.id, order.id, cleaned, current.product.id);
      co_await std::move(write);
    } catch (const OperationCancelled&) {
      throw;
    } catch (...) {
      logBestEffortFailure("updateComandaItemNotes failed (non-fatal)");
    }
  }
  co_return true;
}

// ---- The line's kitchen order ----------------------------------------------------------

Task<bool> CartNotifier::ensureComandaForLine(CartItemViewModel line, ComandaStatus status, EnsureComanda options) {
  std::optional<std::string> preSaleId = options.preSaleId;
  std::optional<CartInstanceViewModel> active;
  if (state().cart && !state().cart->instances.empty()) active = activeInstance();
  if (!preSaleId && active) preSaleId = active->preSaleId;
  if (!preSaleId || preSaleId->empty()) co_return false;
  // Without a given count or an active cart, the line is taken as its product's only one. The
  // repository's last argument is true for 0 or 1 lines and false from 2 on, when the product
  // alone no longer tells which line an order belongs to.
  const std::int64_t linesOfProduct =
      options.linesOfProduct.value_or(active ? kitchenLinesOfProduct(active->items, line.product.id) : 1);

  std::shared_ptr<ComandasRepository> comandas = ref_.read(comandasRepositoryProvider);
  auto read = comandas->getComandasByPreSaleAndCartItem(*preSaleId, line.id, line.product.id, linesOfProduct < 2);
  std::vector<Comanda> orders = co_await std::move(read);
  // A cancelled order must not stand in for a live one: without this filter, a line sent again
  // after a withdrawal would find its old order and get no new one.
  std::erase_if(orders, [](const Comanda& order) { return order.status == ComandaStatus::cancelado; });

  if (orders.empty()) {
    std::optional<std::string> turnId = options.workingTurnId;
    // The turn is needed only for a new order, so changes to existing orders go on without an open
    // one.
    if (!turnId) {
      auto turnRead = ref_.read(workingTurnRepositoryProvider)->getOpenTurn();
      const std::optional<WorkingTurn> turn = co_await std::move(turnRead);
      if (!turn) co_return false;
      turnId = turn->id;
    }
    const std::string areaId = line.product.areaId.value_or("");
    std::optional<Area> area;
    if (!areaId.empty()) {
      auto areaRead = ref_.read(areasRepositoryProvider)->getById(areaId);
      area = co_await std::move(areaRead);
    }
    if (!area) {
      notify(AppException::custom(std::string(currentL10n()->sElAreaDePreparacionYaNoExisteAsigne())));
      co_return false;
    }
    std::vector<ComandaItemInput> items{
        ComandaItemInput{.cartItemId = line.id, .notes = line.notes, .productId = line.product.id, .quantity = line.quantity}};
    auto create =
        comandas->createComanda(areaId, options.dependsOnProductId, std::move(items), *preSaleId, status, *turnId);
    co_await std::move(create);
  } else {
    for (const Comanda& order : orders) {
      // Started orders stay as they are, and an order already at this status and dependency gets
      // no write. Notes and quantity of existing orders are not touched here.
      if (!kitchenLineOrderUnstarted(order.status)) continue;
      if (order.status == status && order.dependsOnProductId == options.dependsOnProductId) continue;
      auto change = comandas->updateComandaSendStrategy(order.id, status, options.dependsOnProductId);
      co_await std::move(change);
    }
  }
  // A release is tried right after blocking, in case the awaited product is already resolved by
  // then.
  if (status == ComandaStatus::bloqueado && options.dependsOnProductId) {
    auto release = releaseIfParentResolved(*preSaleId, *options.dependsOnProductId);
    co_await std::move(release);
  }
  co_return true;
}

// Follows the chain of awaited products through the first line of each in the active cart. If B
// awaits C and C awaits A, making A wait for B visits B, then C, finds A there and returns true. A
// product without a line or a dependency ends the chain with false. Each round adds a new id to
// the visited set or returns, so the walk ends.
bool CartNotifier::wouldCreateDependencyCycle(const std::string& productId, const std::string& dependsOnProductId) const {
  if (!state().cart || state().cart->instances.empty()) return false;
  const CartInstanceViewModel& instance = state().cart->activeInstance();
  // Lines removed since can leave the first lines of two products awaiting
  // each other: a product met twice ends the walk, and counts as a cycle.
  std::set<std::string> visited{productId};
  std::string next = dependsOnProductId;
  while (true) {
    if (!visited.insert(next).second) return true;
    const auto first = std::find_if(instance.items.begin(), instance.items.end(),
                                    [&](const CartItemViewModel& line) { return line.product.id == next; });
    if (first == instance.items.end() || !first->dependsOnProductId) return false;
    if (*first->dependsOnProductId == productId) return true;
    next = *first->dependsOnProductId;
  }
}

// Best effort: the order is already blocked, and a failed release must not turn the caller's
// result into a failure. Only cancellation gets past.
Task<void> CartNotifier::releaseIfParentResolved(std::string preSaleId, std::string parentProductId) {
  try {
    auto release = ref_.read(comandasRepositoryProvider)->releaseBlockedComandas(preSaleId, parentProductId);
    co_await std::move(release);
  } catch (const OperationCancelled&) {
    throw;
  } catch (...) {
    logBestEffortFailure("releaseBlockedComandas failed (non-fatal)");
  }
}

}  // namespace tarvex
