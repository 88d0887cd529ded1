// SPDX-License-Identifier: MIT
// The operations of CartNotifier on the lines, the discount and the customer
// of the active cart, and the cancellation of the kitchen orders they drop.
#include <algorithm>
#include <charconv>
#include <utility>

#include "core/async/cancellation.h"
#include "core/l10n/app_exception.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/best_effort.h"
#include "core/l10n/refusal.h"
#include "core/utils/app_logger.h"
#include "core/utils/uuid.h"
#include "data/providers/auth_provider.h"
#include "network/sync/hand_over_journal.h"
#include "presentation/pos/cart_notifier.h"
#include "repositories/cart/cart_repository.h"
#include "repositories/comandas/comanda_rights.h"
#include "repositories/comandas/comanda_service.h"
#include "repositories/comandas/comandas_repository_provider.h"
#include "repositories/customers/customer_repository_provider.h"
#include "repositories/products/product_repository.h"

namespace tarvex {
namespace {

// Changes the active cart's lines, discount and customer, and withdraws the kitchen orders that
// removed lines leave behind. The operations check first, cancel orders where needed, write to the
// store, then give stock back and publish the new state last, so a refusal or a failed cart write
// leaves the shown cart as it was. Additions run one after another through addQueue_, each
// reserving its unit in the repository. Where a removal has orders to cancel, cancelComandas
// decides whether it may go on, and its false stops the caller before the cart is written.
std::string twoDecimals(double value) {
  char text[64];
  const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
  // to_chars writes no terminating null, so the text ends at written.ptr; 12.5 becomes 12.50, with
  // a point in every locale.
  return std::string(text, written.ptr);
}

std::optional<std::string> discountTypeName(const std::optional<DiscountType>& type) {
  if (!type) return std::nullopt;
  return std::string(enumName(*type));
}

bool isUnstarted(ComandaStatus status) { return status == ComandaStatus::pendiente || status == ComandaStatus::bloqueado; }

std::vector<CartItemViewModel>::iterator lineWithId(std::vector<CartItemViewModel>& lines, const std::string& id) {
  return std::find_if(lines.begin(), lines.end(), [&](const CartItemViewModel& line) { return line.id == id; });
}

}  // namespace

// ---- Adding -------------------------------------------------------------------------

Task<void> CartNotifier::addToCart(ProductViewModel product) {
  // Each addition is chained to the one before it, and addQueue_ holds the last. Three quick taps
  // run as first, second, third, so the second builds its lines on what the first published and
  // not on the same old copy.
  auto queued = std::make_shared<SharedTask<bool>>(
      SharedTask<bool>::start(scope_, queuedAdd(this, addQueue_, std::move(product))));
  addQueue_ = queued;
  return awaitAdd(std::move(queued));
}

Task<bool> CartNotifier::addToCartReporting(ProductViewModel product) {
  auto queued = std::make_shared<SharedTask<bool>>(
      SharedTask<bool>::start(scope_, queuedAdd(this, addQueue_, std::move(product))));
  addQueue_ = queued;
  // Unlike with addToCart, the caller learns whether the unit went in: false means no stock or a
  // failed hand-over.
  return queued->result();
}

Task<void> CartNotifier::awaitAdd(std::shared_ptr<SharedTask<bool>> queued) { co_await queued->result(); }

Task<bool> CartNotifier::queuedAdd(CartNotifier* self, std::shared_ptr<SharedTask<bool>> previous,
                                   ProductViewModel product) {
  // The hold lives in the coroutine's frame, so it lasts through the wait for the previous
  // addition and through this one's own work.
  Subscription hold = self->ref_.keepAlive();
  if (previous) {
    try {
      co_await previous->result();
    } catch (const OperationCancelled&) {
      throw;
    } catch (...) {
      // The caller of that addition has its failure; this one goes on.
    }
  }
  auto add = self->addToCartNow(std::move(product));
  co_return co_await std::move(add);
}

Task<bool> CartNotifier::addToCartNow(ProductViewModel product) {
  const CartInstanceViewModel instance = activeInstance();
  std::optional<CartInstanceViewModel> shown = instanceById(instance.id);
  if (!shown) shown = CartInstanceViewModel{.id = instance.id};
  ShownCart cart{.name = shown->name, .userId = requireUser().id, .discountType = discountTypeName(shown->discountType),
                 .discountValue = shown->discountValue};
  std::optional<std::string> lineId;
  try {
    // The repository reserves the unit and answers with the line it went to, which can be a line
    // already in the cart or a new one. No id means that there was no stock to reserve.
    auto adding = carts()->addUnitReservingStock(instance.id, product.id, generateUuid(), std::move(cart));
    lineId = co_await std::move(adding);
  } catch (const HandOverFailed& failed) {
    // Nothing was written: neither the unit nor the line.
    AppLogger::debug("Sync failed for addToCart " + product.id + ": " + failed.what());
    notify(AppException::custom(std::string(currentL10n()->sErrorDeConexionConElServidor())));
    co_return false;
  }
  if (!lineId) {
    notify(AppException::noStock());
    co_return false;
  }
  // A known id raises that line's quantity, so 2 becomes 3; an unknown one is appended with
  // quantity 1. This happens only after the store has the unit.
  std::vector<CartItemViewModel> lines = instance.items;
  const auto line = lineWithId(lines, *lineId);
  if (line == lines.end()) {
    lines.push_back(CartItemViewModel{.id = *lineId, .product = product, .quantity = 1});
  } else {
    line->quantity += 1;
  }
  scope_.spawn(logCartAction("Agregado: " + product.name + " x1"));
  publishLines(instance.id, std::move(lines));
  co_return true;
}

// ---- Taking away --------------------------------------------------------------------

Task<bool> CartNotifier::removeFromCart(CartItemViewModel item) { return alive(removeFromCartNow(std::move(item))); }
Task<bool> CartNotifier::removeLine(CartItemViewModel item) { return alive(removeLineNow(std::move(item))); }

// Takes one unit off a line that was not sent to the kitchen, and the line itself with its last
// unit. A line that is already gone counts as done and returns true.
Task<bool> CartNotifier::removeFromCartNow(CartItemViewModel item) {
  if (item.isSent()) {
    refuse(Refusal(RefusalKind::cartLineSent));
    co_return false;
  }
  const CartInstanceViewModel instance = activeInstance();
  std::vector<CartItemViewModel> lines = instance.items;
  auto line = lineWithId(lines, item.id);
  if (line == lines.end()) co_return true;
  // A copy, because erasing the line below invalidates the iterator while id, product and quantity
  // are still needed.
  const CartItemViewModel found = *line;

  std::shared_ptr<CartRepository> repository = carts();
  std::shared_ptr<ProductRepository> productRepository = products();
  const bool lastUnit = found.quantity <= 1;
  // Only the last unit takes the line away, and its orders with it. At quantity 3 the orders stay,
  // 2 is stored and one unit goes back to stock; at 1 a refused cancellation returns before
  // anything is written.
  if (lastUnit) {
    auto orders = comandasForLine(instance, found);
    std::vector<Comanda> comandas = co_await std::move(orders);
    auto cancelled = cancelComandas(std::move(comandas), std::string(currentL10n()->sEstrategiaDeMarchaCambiadaANoMarchado()), true);
    if (!co_await std::move(cancelled)) co_return false;
    lines.erase(line);
  } else {
    line->quantity -= 1;
  }
  // The line first: a write that did not happen gives no unit back.
  if (lastUnit) {
    co_await repository->removeItem(instance.id, found.id);
  } else {
    co_await repository->updateItemQuantity(instance.id, found.id, found.quantity - 1);
  }
  co_await productRepository->restoreStock(found.product.id, 1);
  co_await logCartAction("Eliminado: " + found.product.name + " x1");
  publishLines(instance.id, std::move(lines));
  co_return true;
}

// Removes the line with all its units, sent or not. A sent line needs its orders cancelled first,
// and one started order refuses the removal. A line of 4 gives 4 units back to stock.
Task<bool> CartNotifier::removeLineNow(CartItemViewModel item) {
  const CartInstanceViewModel instance = activeInstance();
  std::vector<CartItemViewModel> lines = instance.items;
  auto line = lineWithId(lines, item.id);
  if (line == lines.end()) co_return true;
  const CartItemViewModel found = *line;

  if (found.isSent()) {
    auto orders = comandasForLine(instance, found);
    std::vector<Comanda> comandas = co_await std::move(orders);
    auto cancelled = cancelComandas(std::move(comandas), std::string(currentL10n()->sEstrategiaDeMarchaCambiadaANoMarchado()), true);
    if (!co_await std::move(cancelled)) co_return false;
  }
  lines.erase(line);
  co_await carts()->removeItem(instance.id, found.id);
  co_await products()->restoreStock(found.product.id, found.quantity);
  co_await logCartAction("Eliminado: " + found.product.name + " x" + std::to_string(found.quantity));
  publishLines(instance.id, std::move(lines));
  co_return true;
}

// ---- Discount and customer --------------------------------------------------------------

bool CartNotifier::validateDiscount(std::optional<DiscountType> type, double value) {
  if (value < 0) {
    refuse(Refusal(RefusalKind::negativeDiscount));
    return false;
  }
  if (type == DiscountType::percentage && value > 100) {
    refuse(Refusal(RefusalKind::discountAboveHundredPercent));
    return false;
  }
  return true;
}

Task<void> CartNotifier::applyGlobalDiscount(DiscountType type, double value) {
  return alive(applyGlobalDiscountNow(type, value));
}
Task<void> CartNotifier::clearGlobalDiscount() { return alive(clearGlobalDiscountNow()); }
Task<void> CartNotifier::selectCustomer(std::string customerId, std::string customerName) {
  return alive(selectCustomerNow(std::move(customerId), std::move(customerName)));
}
Task<void> CartNotifier::clearSelectedCustomer() { return alive(clearSelectedCustomerNow()); }
Task<void> CartNotifier::clearCart(ClearCartOptions options) { return alive(clearCartNow(options)); }

Task<void> CartNotifier::applyGlobalDiscountNow(DiscountType type, double value) {
  if (!validateDiscount(type, value)) co_return;
  const std::string name(enumName(type));
  // Only the id is kept across the writes. The instance is fetched again before publishing, so
  // lines added meanwhile are not overwritten; if it is gone, nothing is published. The other
  // discount and customer operations do the same.
  const std::string instanceId = activeInstance().id;
  co_await carts()->updateInstanceDiscount(instanceId, name, value);
  co_await logCartAction("Descuento global: " + name + " " + twoDecimals(value));
  if (std::optional<CartInstanceViewModel> instance = instanceById(instanceId)) {
    instance->discountType = type;
    instance->discountValue = value;
    replaceInstance(*instance);
  }
}

Task<bool> CartNotifier::setItemDiscount(CartItemViewModel line, std::optional<DiscountType> type, double value) {
  return alive(setItemDiscountNow(std::move(line), type, value));
}

Task<bool> CartNotifier::setItemDiscountNow(CartItemViewModel line, std::optional<DiscountType> type, double value) {
  if (!validateDiscount(type, value)) co_return false;
  // No type and a value of zero both mean removal and are stored alike: a percentage of 0 becomes
  // no type with 0 and is logged as removed.
  if (!type || value <= 0) {
    type.reset();
    value = 0;
  }
  const CartInstanceViewModel instance = activeInstance();
  std::vector<CartItemViewModel> lines = instance.items;
  auto found = lineWithId(lines, line.id);
  // The passed line only supplies the id; one no longer in the cart returns true without a write.
  if (found == lines.end()) co_return true;
  const std::optional<std::string> name = type ? std::optional<std::string>(enumName(*type)) : std::nullopt;
  std::string details = "Descuento " + found->product.name;
  details += name ? ": " + *name + " " + twoDecimals(value) : std::string(" removido");
  co_await carts()->updateItemDiscount(instance.id, found->id, name, value);
  co_await logCartAction(std::move(details));
  if (std::optional<CartInstanceViewModel> now = instanceById(instance.id)) {
    for (CartItemViewModel& candidate : now->items) {
      if (candidate.id != line.id) continue;
      candidate.discountType = type;
      candidate.discountValue = value;
    }
    replaceInstance(*now);
  }
  co_return true;
}

Task<void> CartNotifier::clearGlobalDiscountNow() {
  const std::string instanceId = activeInstance().id;
  co_await carts()->updateInstanceDiscount(instanceId, std::nullopt, 0);
  co_await logCartAction("Descuento global removido");
  if (std::optional<CartInstanceViewModel> instance = instanceById(instanceId)) {
    instance->discountType.reset();
    instance->discountValue = 0;
    replaceInstance(*instance);
  }
}

// Assigns the customer and replaces the cart's discount by the customer's default. A customer that
// is not found, has no recognised type or has an invalid value is still assigned, but without a
// discount, so one set earlier by hand is dropped in those cases too.
Task<void> CartNotifier::selectCustomerNow(std::string customerId, std::string customerName) {
  requireState();
  auto read = ref_.read(customerRepositoryProvider)->getCustomerById(customerId);
  const std::optional<Customer> customer = co_await std::move(read);
  std::optional<DiscountType> type;
  double value = 0;
  if (customer) {
    const std::optional<DiscountType> defaultType = discountTypeFromString(customer->defaultDiscountType);
    // A default over the limits, such as 120 percent, is refused and skipped, not clamped.
    if (defaultType && validateDiscount(defaultType, customer->defaultDiscountValue)) {
      type = defaultType;
      value = customer->defaultDiscountValue;
    }
  }
  const std::string instanceId = activeInstance().id;
  co_await carts()->setCustomer(instanceId, customerId, customerName, discountTypeName(type), value);
  co_await logCartAction("Cliente asignado: " + customerName);
  if (std::optional<CartInstanceViewModel> instance = instanceById(instanceId)) {
    instance->selectedCustomerId = customerId;
    instance->selectedCustomerName = customerName;
    instance->discountType = type;
    instance->discountValue = value;
    replaceInstance(*instance);
  }
}

// The discount goes with the customer, since the cart has a single global discount for both
// sources; one set by hand goes too.
Task<void> CartNotifier::clearSelectedCustomerNow() {
  const std::string instanceId = activeInstance().id;
  co_await carts()->setCustomer(instanceId, std::nullopt, std::nullopt, std::nullopt, 0);
  co_await logCartAction("Cliente removido");
  if (std::optional<CartInstanceViewModel> instance = instanceById(instanceId)) {
    instance->selectedCustomerId.reset();
    instance->selectedCustomerName.reset();
    instance->discountType.reset();
    instance->discountValue = 0;
    replaceInstance(*instance);
  }
}

// ---- Emptying -------------------------------------------------------------------------

Task<void> CartNotifier::clearCartNow(ClearCartOptions options) {
  const CartInstanceViewModel instance = activeInstance();
  // Copied before the cart is emptied, because the quantities are needed afterwards to give the
  // stock back.
  const std::vector<CartItemViewModel> lines = instance.items;
  if (options.cancelComandas && instance.preSaleId && !instance.preSaleId->empty()) {
    auto cancelled = cancelUnstartedNow(instance, std::string(currentL10n()->sCarritoVaciadoAntesDelPago()));
    // An order the kitchen keeps must keep its line and its stock.
    if (!co_await std::move(cancelled)) co_return;
  }
  // The emptied cart first: a write that did not happen gives no unit back.
  co_await carts()->emptyCart(instance.id, cartAudit("Carrito vaciado"));
  if (options.restoreStock) {
    std::shared_ptr<ProductRepository> productRepository = products();
    for (const CartItemViewModel& line : lines) {
      co_await productRepository->restoreStock(line.product.id, line.quantity);
    }
  }
  if (std::optional<CartInstanceViewModel> emptied = instanceById(instance.id)) {
    emptied->items.clear();
    emptied->discountType.reset();
    emptied->discountValue = 0;
    emptied->selectedCustomerId.reset();
    emptied->selectedCustomerName.reset();
    replaceInstance(*emptied);
  }
}

// ---- Kitchen orders of lines and carts ------------------------------------------------------

Task<bool> CartNotifier::cancelUnstartedComandasForInstance(CartInstanceViewModel instance) {
  return cancelUnstartedNow(std::move(instance), std::string(currentL10n()->sCarritoVaciadoAntesDelPago()));
}

// Cancels the unstarted orders of a whole cart. Without a pre-sale there are none to look up, so
// the answer is true. The final false lets started orders pass: they are left alone and do not
// stop the caller.
Task<bool> CartNotifier::cancelUnstartedNow(CartInstanceViewModel instance, std::string reason) {
  if (!instance.preSaleId || instance.preSaleId->empty()) co_return true;
  auto read = ref_.read(comandasRepositoryProvider)->getComandasByPreSaleId(*instance.preSaleId);
  std::vector<Comanda> comandas = co_await std::move(read);
  auto cancelled = cancelComandas(std::move(comandas), std::move(reason), false);
  co_return co_await std::move(cancelled);
}

// The last argument tells the repository whether the product has fewer than two lines in this
// cart. With two lines of one coffee it is false, as the product id alone can't say which line an
// order belongs to.
Task<std::vector<Comanda>> CartNotifier::comandasForLine(CartInstanceViewModel instance, CartItemViewModel item) {
  if (!instance.preSaleId || instance.preSaleId->empty()) co_return std::vector<Comanda>{};
  const auto linesOfProduct = std::count_if(instance.items.begin(), instance.items.end(),
                                            [&](const CartItemViewModel& line) { return line.product.id == item.product.id; });
  auto read = ref_.read(comandasRepositoryProvider)
                  ->getComandasByPreSaleAndCartItem(*instance.preSaleId, item.id, item.product.id, linesOfProduct < 2);
  co_return co_await std::move(read);
}

// Sorts all the orders before cancelling one, so a started order met last still refuses with the
// others intact. With one pendiente, one cancelado and one started order, startedRefuses true
// cancels none and returns false; startedRefuses false cancels just the first. When no unstarted
// order is left, the answer is true without a check of the user's role.
Task<bool> CartNotifier::cancelComandas(std::vector<Comanda> comandas, std::string reason, bool startedRefuses) {
  std::vector<Comanda> unstarted;
  for (Comanda& comanda : comandas) {
    if (comanda.status == ComandaStatus::cancelado) continue;
    if (isUnstarted(comanda.status)) {
      unstarted.push_back(std::move(comanda));
    } else if (startedRefuses) {
      refuse(Refusal(RefusalKind::cartLineInPreparation));
      co_return false;
    }
  }
  if (unstarted.empty()) co_return true;

  // Checked before the first cancellation, so a refusal leaves every order as it was.
  const std::optional<UserViewModel> user = ref_.read(authProvider);
  if (!mayManageComandaStatus(user ? std::optional<UserRole>(user->role) : std::nullopt)) {
    refuse(Refusal(RefusalKind::comandaCancelNotPermitted));
    co_return false;
  }
  std::exception_ptr failed;
  try {
    std::shared_ptr<ComandaService> service = ref_.read(comandaServiceProvider);
    // One after another: the first failure ends the loop, and nothing here undoes the
    // cancellations before it.
    for (const Comanda& comanda : unstarted) {
      auto cancel = service->cancelComanda(comanda, reason);
      co_await std::move(cancel);
    }
  } catch (const OperationCancelled&) {
    throw;
  } catch (...) {
    // Kept for after the handler, where it is logged and published and turns into false.
    // Cancellation of the operation itself is passed on instead of being reported as a failure.
    failed = std::current_exception();
  }
  if (failed) {
    // An order that was not cancelled is still cooking: what depends on the
    // cancellation does not happen.
    AppLogger::debug("cancelComanda failed: " + errorText(failed));
    publishFailure(failed);
    co_return false;
  }
  co_return true;
}

}  // namespace tarvex
