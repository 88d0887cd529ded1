// SPDX-License-Identifier: MIT
#include "repositories/cart/cart_service.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "core/async/cancellation.h"
#include "core/async/spawn.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/best_effort.h"
#include "core/l10n/refusal.h"
#include "core/providers/provider_container.h"
#include "core/utils/app_logger.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "network/sync/hand_over_journal.h"
#include "repositories/cart/cart_holder.h"
#include "repositories/cart/cart_kitchen_orders.h"
#include "repositories/cart/cart_repository_provider.h"
#include "repositories/comandas/comandas_repository_provider.h"
#include "repositories/customers/customer_repository_provider.h"
#include "repositories/products/product_repository.h"
#include "repositories/products/product_repository_provider.h"

namespace tarvex {
namespace {

// Carries out the changes a user makes to the open carts: opening, switching and removing carts,
// adding and taking units, discounts, the customer and emptying. An operation takes its cart from
// the holder, writes through the cart repository and then publishes the changed copy through the
// holder, so the screen does not run ahead of storage. Kitchen orders are cancelled before the
// line or cart they belong to is deleted, and stock is given back after that deletion. Adding a
// unit differs: there the repository moves stock and line in one write. Refused input is told
// through the holder before anything is written.
std::string twoDecimals(double value) {
  char text[64];
  const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
  return std::string(text, written.ptr);
}

// No type stays none instead of becoming an empty name, since none is what tells the repository to
// clear a discount.
std::optional<std::string> discountTypeName(const std::optional<DiscountType>& type) {
  if (!type) return std::nullopt;
  return std::string(enumName(*type));
}

// The iterator points into the caller's own vector, so an erase or push_back there can invalidate
// it; an unknown id gives end(), which must be checked before use.
std::vector<CartItemViewModel>::iterator lineWithId(std::vector<CartItemViewModel>& lines, const std::string& id) {
  return std::find_if(lines.begin(), lines.end(), [&](const CartItemViewModel& line) { return line.id == id; });
}

// False, with the refusal told, for a negative discount or a percentage above 100.
bool validateDiscount(CartHolder& cart, std::optional<DiscountType> type, double value) {
  // Zero passes here; setItemDiscount then takes it as a removal.
  if (value < 0) {
    cart.refuse(Refusal(RefusalKind::negativeDiscount));
    return false;
  }
  // The cap is for percentages alone: 100 passes and 100.5 is refused, while a discount of another
  // type may be 250. With no type the comparison is false, so a missing type is accepted.
  if (type == DiscountType::percentage && value > 100) {
    cart.refuse(Refusal(RefusalKind::discountAboveHundredPercent));
    return false;
  }
  return true;
}

}  // namespace

// ---- Whole carts ----------------------------------------------------------------------

Task<void> CartService::addInstance(CartHolder& cart, std::string name) {
  cart.requireState();
  const UserViewModel user = requireCartUser(container_);
  auto creating = container_.read(cartRepositoryProvider)
                      ->createCartWithPreSale(name, user.id, cartAudit(container_, "Nueva instancia: " + name));
  const NewCart created = co_await std::move(creating);
  const std::string& id = created.id;
  const std::string& preSaleId = created.preSaleId;

  // Read again after the await, because other operations may have published while the write ran
  // and a state taken earlier would undo their changes.
  CartStateViewModel next = cart.requireState();
  CartInstanceViewModel added{.id = id, .name = name, .isActive = false, .preSaleId = preSaleId,
                              .activeTaxes = activeCartTaxes(container_)};
  next.instances.push_back(added);
  // Publishing comes before the switch: switchInstance looks the cart up in the holder's state and
  // would return without activating one it cannot find there.
  cart.publishCart(std::move(next));
  co_await switchInstance(cart, std::move(added));
}

Task<void> CartService::switchInstance(CartHolder& cart, CartInstanceViewModel instance) {
  const CartStateViewModel& current = cart.requireState();
  auto found = std::find(current.instances.begin(), current.instances.end(), instance);
  // The screen may hold a copy from before the last rebuild: the same cart by id.
  if (found == current.instances.end()) {
    found = std::find_if(current.instances.begin(), current.instances.end(),
                         [&](const CartInstanceViewModel& candidate) { return candidate.id == instance.id; });
  }
  // A cart closed in the meantime is not an error for the user: it is logged, and neither storage
  // nor the screen changes.
  if (found == current.instances.end()) {
    AppLogger::debug("switchInstance: the cart " + instance.id + " is no longer open");
    co_return;
  }
  // The ids are copied out before the await, so that nothing after it depends on `found`, an
  // iterator into a state read earlier.
  const std::string targetId = found->id;
  const std::optional<std::string> previousId =
      current.instances.empty() ? std::nullopt : std::optional<std::string>(cart.activeInstance().id);
  // None when the target is already the active cart. Switching from A to A would otherwise name A
  // both as the cart to activate and as the one to make inactive.
  const std::optional<std::string> leftId =
      previousId && *previousId != targetId ? previousId : std::optional<std::string>();

  co_await container_.read(cartRepositoryProvider)->setActiveCart(targetId, leftId);

  // The position is looked up again by id, as carts may come or go during the write: a target seen
  // at index 2 sits at 1 once a cart before it is removed. If the target itself has gone, nothing
  // is published.
  CartStateViewModel next = cart.requireState();
  const auto position = std::find_if(next.instances.begin(), next.instances.end(),
                                     [&](const CartInstanceViewModel& candidate) { return candidate.id == targetId; });
  if (position != next.instances.end()) {
    next.activeInstanceIndex = position - next.instances.begin();
    cart.publishCart(std::move(next));
  }
}

Task<void> CartService::removeInstance(CartHolder& cart, CartInstanceViewModel instance) {
  const CartStateViewModel& current = cart.requireState();
  // The last open cart stays: the call ends with nothing written and no message.
  if (current.instances.size() <= 1) co_return;
  if (std::none_of(current.instances.begin(), current.instances.end(),
                   [&](const CartInstanceViewModel& open) { return open.id == instance.id; })) {
    co_return;
  }

  // The kitchen must not keep cooking for a cart that is gone: when one of
  // its orders cannot be cancelled the cart stays, with its stock.
  if (instance.preSaleId && !instance.preSaleId->empty()) {
    auto read = container_.read(comandasRepositoryProvider)->getComandasByPreSaleId(*instance.preSaleId);
    std::vector<Comanda> comandas = co_await std::move(read);
    // The closing false means that an order the kitchen has already started does not hold the cart
    // back. A missing right to cancel or a failed cancellation still does, and cancelComandas has
    // then told the refusal.
    auto cancelled = container_.read(cartKitchenOrdersProvider)
                         ->cancelComandas(cart, std::move(comandas),
                                          std::string(currentL10n()->sInstanciaDeCarritoEliminada()), false);
    if (!co_await std::move(cancelled)) co_return;
  }

  // The carts left; when the removed one was active, the one at its place
  // (or the last) becomes active.
  const CartStateViewModel& now = cart.requireState();
  const std::string previousActiveId = now.instances.empty() ? std::string() : cart.activeInstance().id;
  const std::int64_t oldIndex = now.activeInstanceIndex;
  CartStateViewModel next{.instances = {}, .activeInstanceIndex = 0};
  for (const CartInstanceViewModel& candidate : now.instances) {
    if (candidate.id != instance.id) next.instances.push_back(candidate);
  }
  // Stays none while the active cart survives, and deleteCart then leaves the active mark in
  // storage as it is.
  std::optional<std::string> fallbackId;
  const auto stillActive = std::find_if(next.instances.begin(), next.instances.end(),
                                        [&](const CartInstanceViewModel& c) { return c.id == previousActiveId; });
  if (stillActive != next.instances.end()) {
    // The same cart stays active but its index may shift: with A, B and C open and C active,
    // removing A moves the index from 2 to 1.
    next.activeInstanceIndex = stillActive - next.instances.begin();
  } else if (!next.instances.empty()) {
    // With A, B and C open and C active at 2, removing C leaves two carts, and min(2, 1) makes B
    // active. Removing an active B at 1 gives min(1, 1), which is now C. That cart's id goes to
    // storage as the fallback, so both agree.
    next.activeInstanceIndex = std::min<std::int64_t>(oldIndex, static_cast<std::int64_t>(next.instances.size()) - 1);
    fallbackId = next.instances[static_cast<std::size_t>(next.activeInstanceIndex)].id;
  }

  // The cart first: a removal that did not happen gives no unit back.
  co_await container_.read(cartRepositoryProvider)
      ->deleteCart(instance.id, fallbackId, cartAudit(container_, "Instancia eliminada: " + instance.name));
  std::shared_ptr<ProductRepository> productRepository = container_.read(productRepositoryProvider);
  for (const CartItemViewModel& item : instance.items) {
    co_await productRepository->restoreStock(item.product.id, item.quantity);
  }
  cart.publishCart(std::move(next));
}

// ---- Adding -------------------------------------------------------------------------

Task<bool> CartService::addUnit(CartHolder& cart, ProductViewModel product) {
  const CartInstanceViewModel instance = cart.activeInstance();
  std::optional<CartInstanceViewModel> shown = cart.instanceById(instance.id);
  // If the holder has no copy under that id, a bare one carrying just the id stands in and the
  // write still goes ahead.
  if (!shown) shown = CartInstanceViewModel{.id = instance.id};
  ShownCart shownCart{.name = shown->name,
                      .userId = requireCartUser(container_).id,
                      .discountType = discountTypeName(shown->discountType),
                      .discountValue = shown->discountValue};
  std::optional<std::string> lineId;
  try {
    // The new id is used when the product has no mutable line in the cart; otherwise the
    // repository answers with the id of the line it added to.
    auto adding = container_.read(cartRepositoryProvider)
                      ->addUnitReservingStock(instance.id, product.id, container_.read(databaseProvider)->stamps().newId(),
                                              std::move(shownCart));
    lineId = co_await std::move(adding);
  } catch (const HandOverFailed& failed) {
    // Nothing was written: neither the unit nor the line.
    AppLogger::debug("Sync failed for addToCart " + product.id + ": " + failed.what());
    // A failed hand-over becomes a message and false; other exceptions pass on to the caller.
    cart.tell(std::string(currentL10n()->sErrorDeConexionConElServidor()));
    co_return false;
  }
  // No id means that the product or one of its ingredients lacks stock, and that nothing was
  // written.
  if (!lineId) {
    cart.refuse(Refusal(RefusalKind::noStock, {product.id}));
    co_return false;
  }
  std::vector<CartItemViewModel> lines = instance.items;
  const auto line = lineWithId(lines, *lineId);
  // The returned id tells which case happened. A product with 2 units on a mutable line goes to 3
  // there, while one whose lines were all sent comes back under a new id and gets its own line of
  // 1.
  if (line == lines.end()) {
    lines.push_back(CartItemViewModel{.id = *lineId, .product = product, .quantity = 1});
  } else {
    line->quantity += 1;
  }
  // The log entry runs in the cart's operation scope and is not awaited, so the new unit shows
  // without waiting for it.
  cart.operationScope().spawn(logCartAction(container_, cart, "Agregado: " + product.name + " x1"));
  cart.publishLines(instance.id, std::move(lines));
  co_return true;
}

// ---- Taking away --------------------------------------------------------------------

Task<bool> CartService::removeUnit(CartHolder& cart, CartItemViewModel item) {
  // Units of a sent line cannot be taken one by one; removeLine takes such a line whole and deals
  // with its orders first.
  if (item.isSent()) {
    cart.refuse(Refusal(RefusalKind::cartLineSent));
    co_return false;
  }
  const CartInstanceViewModel instance = cart.activeInstance();
  std::vector<CartItemViewModel> lines = instance.items;
  auto line = lineWithId(lines, item.id);
  // A line that is already gone counts as removed: true, with no write and no stock given back.
  if (line == lines.end()) co_return true;
  // A copy, because the erase below invalidates `line` while the writes and the log entry still
  // need its id, product and quantity.
  const CartItemViewModel found = *line;

  std::shared_ptr<CartRepository> repository = container_.read(cartRepositoryProvider);
  std::shared_ptr<ProductRepository> productRepository = container_.read(productRepositoryProvider);
  // A line never stays behind with quantity 0. From 3 units the quantity is stored as 2; from 1
  // the line is deleted. Either way one unit goes back to stock.
  const bool lastUnit = found.quantity <= 1;
  if (lastUnit) {
    // The last unit takes the line with it, so its orders have to go first; when that is refused,
    // the line and its stock stay as they were.
    auto cancelled = container_.read(cartKitchenOrdersProvider)->cancelLineOrders(cart, instance, found);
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
  co_await logCartAction(container_, cart, "Eliminado: " + found.product.name + " x1");
  cart.publishLines(instance.id, std::move(lines));
  co_return true;
}

// Unlike removeUnit, takes the whole quantity at once and accepts a sent line, provided its orders
// can be cancelled. The units given back are counted from the holder's line and not from `item`,
// which may be older: if the screen's copy says 2 and the line now has 3, then 3 go back.
Task<bool> CartService::removeLine(CartHolder& cart, CartItemViewModel item) {
  const CartInstanceViewModel instance = cart.activeInstance();
  std::vector<CartItemViewModel> lines = instance.items;
  auto line = lineWithId(lines, item.id);
  if (line == lines.end()) co_return true;
  const CartItemViewModel found = *line;

  if (found.isSent()) {
    auto cancelled = container_.read(cartKitchenOrdersProvider)->cancelLineOrders(cart, instance, found);
    if (!co_await std::move(cancelled)) co_return false;
  }
  lines.erase(line);
  co_await container_.read(cartRepositoryProvider)->removeItem(instance.id, found.id);
  co_await container_.read(productRepositoryProvider)->restoreStock(found.product.id, found.quantity);
  co_await logCartAction(container_, cart, "Eliminado: " + found.product.name + " x" + std::to_string(found.quantity));
  cart.publishLines(instance.id, std::move(lines));
  co_return true;
}

// ---- Discount and customer --------------------------------------------------------------

Task<void> CartService::applyGlobalDiscount(CartHolder& cart, DiscountType type, double value) {
  if (!validateDiscount(cart, type, value)) co_return;
  const std::string name(enumName(type));
  // The id is fixed before the first await, so the discount reaches the cart that was active at
  // the start even if the user switches during the write.
  const std::string instanceId = cart.activeInstance().id;
  co_await container_.read(cartRepositoryProvider)->updateInstanceDiscount(instanceId, name, value);
  co_await logCartAction(container_, cart, "Descuento global: " + name + " " + twoDecimals(value));
  // A fresh copy is changed, so lines added while the write ran are kept; a cart closed by then is
  // skipped.
  if (std::optional<CartInstanceViewModel> instance = cart.instanceById(instanceId)) {
    instance->discountType = type;
    instance->discountValue = value;
    cart.replaceInstance(*instance);
  }
}

Task<bool> CartService::setItemDiscount(CartHolder& cart, CartItemViewModel line, std::optional<DiscountType> type,
                                        double value) {
  if (!validateDiscount(cart, type, value)) co_return false;
  // No type and a value of 0 both mean removal and are brought to one form, none with 0, so that
  // storage, the log entry and the published copy agree. A percentage of 0 is thus logged as
  // "removido".
  if (!type || value <= 0) {
    type.reset();
    value = 0;
  }
  const CartInstanceViewModel instance = cart.activeInstance();
  std::vector<CartItemViewModel> lines = instance.items;
  auto found = lineWithId(lines, line.id);
  // A line no longer in the cart is no refusal: true, with nothing written.
  if (found == lines.end()) co_return true;
  const std::optional<std::string> name = type ? std::optional<std::string>(enumName(*type)) : std::nullopt;
  std::string details = "Descuento " + found->product.name;
  details += name ? ": " + *name + " " + twoDecimals(value) : std::string(" removido");
  co_await container_.read(cartRepositoryProvider)->updateItemDiscount(instance.id, found->id, name, value);
  co_await logCartAction(container_, cart, std::move(details));
  // The discount is set on the line in a fresh copy of the cart; publishing `lines`, taken before
  // the write, could bring back removed lines or lose new ones.
  if (std::optional<CartInstanceViewModel> now = cart.instanceById(instance.id)) {
    for (CartItemViewModel& candidate : now->items) {
      if (candidate.id != line.id) continue;
      candidate.discountType = type;
      candidate.discountValue = value;
    }
    cart.replaceInstance(*now);
  }
  co_return true;
}

// Clears the discount of the cart itself; the discounts of its lines stay.
Task<void> CartService::clearGlobalDiscount(CartHolder& cart) {
  const std::string instanceId = cart.activeInstance().id;
  co_await container_.read(cartRepositoryProvider)->updateInstanceDiscount(instanceId, std::nullopt, 0);
  co_await logCartAction(container_, cart, "Descuento global removido");
  if (std::optional<CartInstanceViewModel> instance = cart.instanceById(instanceId)) {
    instance->discountType.reset();
    instance->discountValue = 0;
    cart.replaceInstance(*instance);
  }
}

Task<void> CartService::selectCustomer(CartHolder& cart, std::string customerId, std::string customerName) {
  cart.requireState();
  auto read = container_.read(customerRepositoryProvider)->getCustomerById(customerId);
  const std::optional<Customer> customer = co_await std::move(read);
  // These defaults are written as they stand when the customer is not found or has no usable
  // discount, so a discount the cart already had is cleared, not kept.
  std::optional<DiscountType> type;
  double value = 0;
  if (customer) {
    const std::optional<DiscountType> defaultType = discountTypeFromString(customer->defaultDiscountType);
    // An invalid default discount does not stop the assignment: for a customer with a default of
    // 120 percent the refusal is told, and the customer is still set, with none and 0.
    if (defaultType && validateDiscount(cart, defaultType, customer->defaultDiscountValue)) {
      type = defaultType;
      value = customer->defaultDiscountValue;
    }
  }
  const std::string instanceId = cart.activeInstance().id;
  co_await container_.read(cartRepositoryProvider)
      ->setCustomer(instanceId, customerId, customerName, discountTypeName(type), value);
  co_await logCartAction(container_, cart, "Cliente asignado: " + customerName);
  if (std::optional<CartInstanceViewModel> instance = cart.instanceById(instanceId)) {
    instance->selectedCustomerId = customerId;
    instance->selectedCustomerName = customerName;
    instance->discountType = type;
    instance->discountValue = value;
    cart.replaceInstance(*instance);
  }
}

// The discount goes with the customer, even one set by applyGlobalDiscount, because both are kept
// in the same fields of the cart.
Task<void> CartService::clearSelectedCustomer(CartHolder& cart) {
  const std::string instanceId = cart.activeInstance().id;
  co_await container_.read(cartRepositoryProvider)
      ->setCustomer(instanceId, std::nullopt, std::nullopt, std::nullopt, 0);
  co_await logCartAction(container_, cart, "Cliente removido");
  if (std::optional<CartInstanceViewModel> instance = cart.instanceById(instanceId)) {
    instance->selectedCustomerId.reset();
    instance->selectedCustomerName.reset();
    instance->discountType.reset();
    instance->discountValue = 0;
    cart.replaceInstance(*instance);
  }
}

// ---- Emptying -------------------------------------------------------------------------

Task<void> CartService::clearCart(CartHolder& cart, CartClearOptions options) {
  const CartInstanceViewModel instance = cart.activeInstance();
  // Kept from before the write, since the stock is given back after the cart has been emptied and
  // needs the old products and quantities.
  const std::vector<CartItemViewModel> lines = instance.items;
  // A cart without a pre-sale id has no orders to look up, so this step is passed over and the
  // emptying goes on.
  if (options.cancelComandas && instance.preSaleId && !instance.preSaleId->empty()) {
    auto cancelled =
        container_.read(cartKitchenOrdersProvider)
            ->cancelUnstartedForInstance(cart, instance, std::string(currentL10n()->sCarritoVaciadoAntesDelPago()));
    // An order the kitchen keeps must keep its line and its stock.
    if (!co_await std::move(cancelled)) co_return;
  }
  // The emptied cart first: a write that did not happen gives no unit back.
  co_await container_.read(cartRepositoryProvider)->emptyCart(instance.id, cartAudit(container_, "Carrito vaciado"));
  // Without this option the lines still go, but their units stay taken from stock.
  if (options.restoreStock) {
    std::shared_ptr<ProductRepository> productRepository = container_.read(productRepositoryProvider);
    for (const CartItemViewModel& line : lines) {
      co_await productRepository->restoreStock(line.product.id, line.quantity);
    }
  }
  // Mirrors what emptyCart does in storage: lines, discount and customer go, while the id, name
  // and pre-sale stay for the next sale. The whole instance is replaced because more than its
  // lines has changed.
  if (std::optional<CartInstanceViewModel> emptied = cart.instanceById(instance.id)) {
    emptied->items.clear();
    emptied->discountType.reset();
    emptied->discountValue = 0;
    emptied->selectedCustomerId.reset();
    emptied->selectedCustomerName.reset();
    cart.replaceInstance(*emptied);
  }
}

// The service is given the container itself and reads its repositories from it within each
// operation, instead of holding on to them.
const Provider<std::shared_ptr<CartService>> cartServiceProvider(
    [](Ref& ref) { return std::make_shared<CartService>(ref.container()); }, {.name = "cartServiceProvider"});

}  // namespace tarvex
