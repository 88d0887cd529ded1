// SPDX-License-Identifier: MIT
#include "repositories/cart/cart_kitchen_orders.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <utility>

#include "core/async/cancellation.h"
#include "core/l10n/app_exception.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/best_effort.h"
#include "core/l10n/refusal.h"
#include "core/providers/provider_container.h"
#include "core/utils/app_logger.h"
#include "core/utils/text_normalizer.h"
#include "data/enums/enum_support.h"
#include "data/providers/auth_provider.h"
#include "repositories/areas/areas_repository.h"
#include "repositories/areas/areas_repository_provider.h"
#include "repositories/cart/cart_holder.h"
#include "repositories/cart/cart_repository_provider.h"
#include "repositories/comandas/comanda_rights.h"
#include "repositories/comandas/comanda_service.h"
#include "repositories/comandas/comandas_repository_provider.h"
#include "repositories/working_turns/working_turn_repository.h"
#include "repositories/working_turns/working_turn_repository_provider.h"

namespace tarvex {
namespace {

// Keeps the kitchen orders of cart lines in step with the lines: how they are sent, their notes
// and their cancellation. Orders are found through the cart's preSaleId, and without one there is
// nothing to look up or create. setSendStrategy checks the request against the shown cart, cancels
// or keeps the line's orders, stores the strategy and lets ensureComandaForLine create or adjust
// the order. Cancellations all pass through cancelComandas, which checks before it cancels.
// Because the carts can change during an await, the shown cart is read again by id before a change
// is published.
bool kitchenLineOrderUnstarted(ComandaStatus status) {
  return status == ComandaStatus::pendiente || status == ComandaStatus::bloqueado;
}

// Defined by exclusion: a status other than pendiente, bloqueado and cancelado counts as started.
// A status added to the enum would therefore block changes until it is placed here.
bool kitchenLineOrderStarted(ComandaStatus status) {
  return !kitchenLineOrderUnstarted(status) && status != ComandaStatus::cancelado;
}

// Trims the note, and turns a blank one into no note. For "  no ice " first is 2 and last is 7, so
// substr(2, 6) gives "no ice".
std::optional<std::string> kitchenLineNotes(const std::optional<std::string>& given) {
  if (!given) return std::nullopt;
  const auto first = given->find_first_not_of(" \t\r\n\f\v");
  if (first == std::string::npos) return std::nullopt;
  const auto last = given->find_last_not_of(" \t\r\n\f\v");
  return given->substr(first, last - first + 1);
}

// Counts lines, not units: one line with quantity 3 counts as 1.
std::int64_t kitchenLinesOfProduct(const std::vector<CartItemViewModel>& lines, const std::string& productId) {
  return std::count_if(lines.begin(), lines.end(),
                       [&](const CartItemViewModel& line) { return line.product.id == productId; });
}

// Follows the chain of awaited products from dependsOnProductId, looking only at the first line of
// each product. If A is to await B, B awaits C and C awaits A, the walk goes B, C, meets A and
// returns true; if C awaits nothing, it returns false.
bool wouldCreateDependencyCycle(const CartHolder& cart, const std::string& productId,
                                const std::string& dependsOnProductId) {
  const std::optional<CartStateViewModel>& shown = cart.shownCarts();
  if (!shown || shown->instances.empty()) return false;
  const CartInstanceViewModel& instance = shown->activeInstance();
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

}  // namespace

Task<bool> CartKitchenOrders::setSendStrategy(CartHolder& cart, CartItemViewModel line, SendStrategy strategy,
                                              std::optional<ProductViewModel> dependsOn) {
  // A copy taken before the first await. Its id stays usable for the later steps whatever is
  // published meanwhile.
  const CartInstanceViewModel instance = cart.activeInstance();
  const auto stored = std::find_if(instance.items.begin(), instance.items.end(),
                                   [&](const CartItemViewModel& candidate) { return candidate.id == line.id; });
  if (stored == instance.items.end()) {
    cart.tell(std::string(currentL10n()->sItemEliminado()));
    co_return false;
  }
  // The line as the cart shows it now, since the caller's copy may be older; from here on only
  // this one is used.
  const CartItemViewModel current = *stored;
  const bool awaits = strategy == SendStrategy::afterProductReady;
  // A missing product is a caller's mistake, so it is thrown, not told to the cashier. It must
  // come before dependsOn is dereferenced below.
  if (awaits && !dependsOn) throw std::invalid_argument("dependsOn is required for afterProductReady");
  if (awaits) {
    // The cycle check would also catch this case, because its first insert fails on the same id;
    // testing it first gives the more exact message.
    if (dependsOn->id == current.product.id) {
      cart.tell(std::string(currentL10n()->sUnProductoNoPuedeDependerDeSiMismo()));
      co_return false;
    }
    if (kitchenLinesOfProduct(instance.items, dependsOn->id) == 0) {
      cart.tell(std::string(currentL10n()->sElProductoDelQueDependeDebeEstarEn()));
      co_return false;
    }
  }
  // Both sending strategies need an area to address the order to. notSent is exempt, so a line can
  // still be withdrawn after its product has lost its area.
  if (strategy != SendStrategy::notSent && (!current.product.areaId || current.product.areaId->empty())) {
    cart.tell(std::string(currentL10n()->sEsteProductoNoTieneAreaDePreparacion()));
    co_return false;
  }
  if (awaits && wouldCreateDependencyCycle(cart, current.product.id, dependsOn->id)) {
    cart.tell(std::string(currentL10n()->sNoSePermiteUnaDependenciaCiclica()));
    co_return false;
  }

  auto read = comandasForLine(instance, current);
  std::vector<Comanda> orders = co_await std::move(read);
  // Applies to every strategy, so a line with a started order can be neither withdrawn nor made to
  // wait.
  if (std::any_of(orders.begin(), orders.end(),
                  [](const Comanda& order) { return kitchenLineOrderStarted(order.status); })) {
    cart.tell(std::string(currentL10n()->sNoSePuedeCambiarLaMarchaComandaEnPreparacion()));
    co_return false;
  }
  if (strategy == SendStrategy::notSent) {
    // A refused cancellation (the user's role) is published by cancelComandas
    // and keeps the line sent: the kitchen still has its order.
    auto cancelled = cancelComandas(cart, std::move(orders),
                                    std::string(currentL10n()->sEstrategiaDeMarchaCambiadaANoMarchado()), true);
    if (!co_await std::move(cancelled)) co_return false;
  }

  const std::optional<std::string> awaitedId = awaits ? std::optional<std::string>(dependsOn->id) : std::nullopt;
  CartItemViewModel updated = current;
  updated.sendStrategy = strategy;
  updated.dependsOnProductId = awaitedId;
  auto store =
      container_.read(cartRepositoryProvider)->updateItemSendStrategy(instance.id, current.id, awaitedId, strategy);
  co_await std::move(store);
  // Reads the cart again after the awaits and changes only two fields of this line. Publishing the
  // copy from the start would undo what was published meanwhile; a cart closed since is left
  // alone.
  if (std::optional<CartInstanceViewModel> now = cart.instanceById(instance.id)) {
    for (CartItemViewModel& candidate : now->items) {
      if (candidate.id == updated.id) {
        candidate.sendStrategy = strategy;
        candidate.dependsOnProductId = awaitedId;
      }
    }
    cart.replaceInstance(*now);
  }
  std::string details = "Estrategia de marcha: " + current.product.name + " -> " + std::string(enumName(strategy));
  if (awaits) details += " (depende de " + dependsOn->name + ")";
  co_await logCartAction(container_, cart, std::move(details));

  switch (strategy) {
    case SendStrategy::notSent:
      co_return true;
    case SendStrategy::immediate: {
      // The empty options name no awaited product, so an order that was blocked on one is
      // rewritten as pendiente without a dependency.
      auto ensure = ensureComandaForLine(cart, updated, ComandaStatus::pendiente, EnsureComanda{});
      co_return co_await std::move(ensure);
    }
    case SendStrategy::afterProductReady: {
      auto ensure =
          ensureComandaForLine(cart, updated, ComandaStatus::bloqueado, EnsureComanda{.dependsOnProductId = awaitedId});
      co_return co_await std::move(ensure);
    }
  }
  // Reached only by a value that none of the cases names.
  co_return false;
}

Task<bool> CartKitchenOrders::cancelMarcha(CartHolder& cart, CartItemViewModel line) {
  const CartInstanceViewModel instance = cart.activeInstance();
  auto read = comandasForLine(instance, line);
  std::vector<Comanda> orders = co_await std::move(read);
  // Ends with false before anything is cancelled, and without a message of its own.
  if (std::any_of(orders.begin(), orders.end(),
                  [](const Comanda& order) { return kitchenLineOrderStarted(order.status); })) {
    co_return false;
  }
  // Cancels first, so a refusal or failure leaves the line marked as sent. setSendStrategy then
  // reads the orders again, passes over the cancelled ones, and stores, publishes and logs the
  // change.
  auto cancelled = cancelComandas(cart, std::move(orders),
                                  std::string(currentL10n()->sEstrategiaDeMarchaCambiadaANoMarchado()), true);
  if (!co_await std::move(cancelled)) co_return false;
  auto unsend = setSendStrategy(cart, std::move(line), SendStrategy::notSent, std::nullopt);
  co_await std::move(unsend);
  co_return true;
}

Task<bool> CartKitchenOrders::setItemNotes(CartHolder& cart, CartItemViewModel line, std::optional<std::string> notes) {
  if (line.isSent()) {
    cart.tell(std::string(currentL10n()->sNoSePuedeModificarUnProductoYa()));
    co_return false;
  }
  const CartInstanceViewModel instance = cart.activeInstance();
  const auto stored = std::find_if(instance.items.begin(), instance.items.end(),
                                   [&](const CartItemViewModel& candidate) { return candidate.id == line.id; });
  if (stored == instance.items.end()) co_return false;
  const CartItemViewModel current = *stored;
  const std::optional<std::string> cleaned = kitchenLineNotes(notes);
  // Compares the trimmed text: with "no ice" stored, typing " no ice " succeeds without a write or
  // an audit entry.
  if (cleaned == current.notes) co_return true;

  std::vector<Comanda> unstarted;
  // The orders are read before the note is stored, so one started order refuses the edit while
  // nothing has changed yet.
  if (instance.preSaleId && !instance.preSaleId->empty()) {
    auto read = comandasForLine(instance, current);
    std::vector<Comanda> orders = co_await std::move(read);
    for (Comanda& order : orders) {
      if (kitchenLineOrderStarted(order.status)) {
        cart.tell(std::string(currentL10n()->sNoSePuedeEditarLaNotaComandaEnPreparacion()));
        co_return false;
      }
      // Past the check above only unstarted and cancelled orders are left, and this drops the
      // cancelled ones.
      if (kitchenLineOrderUnstarted(order.status)) unstarted.push_back(std::move(order));
    }
  }

  CartItemViewModel updated = current;
  updated.notes = cleaned;
  auto store = container_.read(cartRepositoryProvider)->updateItemNotes(instance.id, current.id, cleaned);
  co_await std::move(store);
  if (std::optional<CartInstanceViewModel> now = cart.instanceById(instance.id)) {
    for (CartItemViewModel& candidate : now->items) {
      if (candidate.id == updated.id) candidate.notes = cleaned;
    }
    cart.replaceInstance(*now);
  }
  co_await logCartAction(container_, cart, "Nota " + current.product.name + ": " + cleaned.value_or("(sin nota)"));

  std::shared_ptr<ComandasRepository> comandas = container_.read(comandasRepositoryProvider);
  for (const Comanda& order : unstarted) {
    // The try sits inside the loop, so a failure on one order still lets the next one get the
    // note. The line's own note is already stored, which is why the result stays true.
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

Task<bool> CartKitchenOrders::ensureComandaForLine(CartHolder& cart, CartItemViewModel line, ComandaStatus status,
                                                   EnsureComanda options) {
  // The caller's pre-sale wins over the active cart's, so an order can also be made with no cart
  // shown. Without either id nothing is read or written and the result is false.
  std::optional<std::string> preSaleId = options.preSaleId;
  std::optional<CartInstanceViewModel> active;
  // activeInstance throws when no cart is loaded or open, hence the check before it.
  if (cart.shownCarts() && !cart.shownCarts()->instances.empty()) active = cart.activeInstance();
  if (!preSaleId && active) preSaleId = active->preSaleId;
  if (!preSaleId || preSaleId->empty()) co_return false;
  // The caller's count wins, then the count in the active cart; with no cart the line is taken to
  // be the only one. With two lines of a product, `linesOfProduct < 2` below is false, because the
  // product id alone no longer tells which line an order belongs to.
  const std::int64_t linesOfProduct =
      options.linesOfProduct.value_or(active ? kitchenLinesOfProduct(active->items, line.product.id) : 1);

  std::shared_ptr<ComandasRepository> comandas = container_.read(comandasRepositoryProvider);
  auto read = comandas->getComandasByPreSaleAndCartItem(*preSaleId, line.id, line.product.id, linesOfProduct < 2);
  std::vector<Comanda> orders = co_await std::move(read);
  // A cancelled order does not count as the line's order, so a line that was withdrawn and is sent
  // again gets a new one.
  std::erase_if(orders, [](const Comanda& order) { return order.status == ComandaStatus::cancelado; });

  if (orders.empty()) {
    // A new order belongs to a working turn: the caller's if given, otherwise the open one. With
    // no open turn no order is created.
    std::optional<std::string> turnId = options.workingTurnId;
    if (!turnId) {
      auto turnRead = container_.read(workingTurnRepositoryProvider)->getOpenTurn();
      const std::optional<WorkingTurn> turn = co_await std::move(turnRead);
      if (!turn) co_return false;
      turnId = turn->id;
    }
    const std::string areaId = line.product.areaId.value_or("");
    // Looked up before creating, because the product can still carry the id of an area that is
    // gone. An empty id skips the read and ends in the same message.
    std::optional<Area> area;
    if (!areaId.empty()) {
      auto areaRead = container_.read(areasRepositoryProvider)->getById(areaId);
      area = co_await std::move(areaRead);
    }
    if (!area) {
      cart.tell(std::string(currentL10n()->sElAreaDePreparacionYaNoExisteAsigne()));
      co_return false;
    }
    std::vector<ComandaItemInput> items{ComandaItemInput{
        .cartItemId = line.id, .notes = line.notes, .productId = line.product.id, .quantity = line.quantity}};
    auto create =
        comandas->createComanda(areaId, options.dependsOnProductId, std::move(items), *preSaleId, status, *turnId);
    co_await std::move(create);
  } else {
    for (const Comanda& order : orders) {
      // Started orders stay as they are; only unstarted ones can change how they are sent.
      if (!kitchenLineOrderUnstarted(order.status)) continue;
      // Both values must match to skip the write. An order blocked on A that should now wait for B
      // keeps its status but still has to be written.
      if (order.status == status && order.dependsOnProductId == options.dependsOnProductId) continue;
      auto change = comandas->updateComandaSendStrategy(order.id, status, options.dependsOnProductId);
      co_await std::move(change);
    }
  }
  // The awaited product may already be done when the order is blocked, so its release is requested
  // right away.
  if (status == ComandaStatus::bloqueado && options.dependsOnProductId) {
    auto release = releaseIfParentResolved(*preSaleId, *options.dependsOnProductId);
    co_await std::move(release);
  }
  co_return true;
}

// Best effort: the order is already written, so a failure here is logged and the caller still
// reports success. Cancellation is passed on.
Task<void> CartKitchenOrders::releaseIfParentResolved(std::string preSaleId, std::string parentProductId) {
  try {
    auto release = container_.read(comandasRepositoryProvider)->releaseBlockedComandas(preSaleId, parentProductId);
    co_await std::move(release);
  } catch (const OperationCancelled&) {
    throw;
  } catch (...) {
    logBestEffortFailure("releaseBlockedComandas failed (non-fatal)");
  }
}

// ---- Cancelling what a line or cart leaves ---------------------------------------------

Task<bool> CartKitchenOrders::cancelUnstartedForInstance(CartHolder& cart, CartInstanceViewModel instance,
                                                         std::string reason) {
  // True means that nothing stands in the way: without a pre-sale there are no orders to cancel.
  if (!instance.preSaleId || instance.preSaleId->empty()) co_return true;
  auto read = container_.read(comandasRepositoryProvider)->getComandasByPreSaleId(*instance.preSaleId);
  std::vector<Comanda> comandas = co_await std::move(read);
  // With false, started orders are passed over and stay with the kitchen while the unstarted ones
  // are cancelled.
  auto cancelled = cancelComandas(cart, std::move(comandas), std::move(reason), false);
  co_return co_await std::move(cancelled);
}

// Unlike cancelUnstartedForInstance, one started order refuses the whole request. It works on the
// cart and line it is given, not on the shown cart.
Task<bool> CartKitchenOrders::cancelLineOrders(CartHolder& cart, CartInstanceViewModel instance,
                                               CartItemViewModel line) {
  auto orders = comandasForLine(std::move(instance), std::move(line));
  std::vector<Comanda> comandas = co_await std::move(orders);
  auto cancelled = cancelComandas(cart, std::move(comandas),
                                  std::string(currentL10n()->sEstrategiaDeMarchaCambiadaANoMarchado()), true);
  co_return co_await std::move(cancelled);
}

Task<std::vector<Comanda>> CartKitchenOrders::comandasForLine(CartInstanceViewModel instance, CartItemViewModel item) {
  if (!instance.preSaleId || instance.preSaleId->empty()) co_return std::vector<Comanda>{};
  // Counted in the given cart by the same rule as in ensureComandaForLine; the two must agree, or
  // one would find orders that the other misses.
  const auto linesOfProduct =
      std::count_if(instance.items.begin(), instance.items.end(),
                    [&](const CartItemViewModel& line) { return line.product.id == item.product.id; });
  auto read = container_.read(comandasRepositoryProvider)
                  ->getComandasByPreSaleAndCartItem(*instance.preSaleId, item.id, item.product.id, linesOfProduct < 2);
  co_return co_await std::move(read);
}

// Sorts all the orders before it cancels one. Given one pendiente and one started order,
// startedRefuses true refuses with nothing cancelled; false cancels the pendiente one, leaves the
// other and returns true, if the role allows it.
Task<bool> CartKitchenOrders::cancelComandas(CartHolder& cart, std::vector<Comanda> comandas, std::string reason,
                                             bool startedRefuses) {
  std::vector<Comanda> unstarted;
  for (Comanda& comanda : comandas) {
    if (comanda.status == ComandaStatus::cancelado) continue;
    if (kitchenLineOrderUnstarted(comanda.status)) {
      unstarted.push_back(std::move(comanda));
    } else if (startedRefuses) {
      cart.refuse(Refusal(RefusalKind::cartLineInPreparation));
      co_return false;
    }
  }
  // Comes before the role check, so a user who may not cancel can still withdraw a line that has
  // no open order.
  if (unstarted.empty()) co_return true;

  // Checked before the first cancellation, so a refusal leaves every order as it was.
  const std::optional<UserViewModel> user = container_.read(authProvider);
  // With nobody signed in, the check gets an empty role.
  if (!mayManageComandaStatus(user ? std::optional<UserRole>(user->role) : std::nullopt)) {
    cart.refuse(Refusal(RefusalKind::comandaCancelNotPermitted));
    co_return false;
  }
  std::exception_ptr failed;
  try {
    std::shared_ptr<ComandaService> service = container_.read(comandaServiceProvider);
    // Stops at the first failure. If the second of three orders fails, the first stays cancelled,
    // the third is not tried and the result is false.
    for (const Comanda& comanda : unstarted) {
      auto cancel = service->cancelComanda(comanda, reason);
      co_await std::move(cancel);
    }
  } catch (const OperationCancelled&) {
    // Cancellation of the running operation is not a failure to show the cashier, so it skips
    // tellFailure.
    throw;
  } catch (...) {
    failed = std::current_exception();
  }
  if (failed) {
    // An order that was not cancelled is still cooking: what depends on the
    // cancellation does not happen.
    AppLogger::debug("cancelComanda failed: " + errorText(failed));
    cart.tellFailure(failed);
    co_return false;
  }
  co_return true;
}

// Hands over the container instead of the repositories. Each operation reads them when it needs
// them, so it gets the current ones after a change of mode.
const Provider<std::shared_ptr<CartKitchenOrders>> cartKitchenOrdersProvider(
    [](Ref& ref) { return std::make_shared<CartKitchenOrders>(ref.container()); },
    {.name = "cartKitchenOrdersProvider"});

}  // namespace tarvex
