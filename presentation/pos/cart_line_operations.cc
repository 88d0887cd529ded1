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
#include "data/daos/cart_dao.h"
#include "data/database/app_database.h"
#include "data/providers/auth_provider.h"
#include "data/providers/database_providers.h"
#include "network/sync/hand_over_journal.h"
#include "network/sync/sync_interceptor.h"
#include "presentation/pos/cart_notifier.h"
#include "repositories/cart/cart_repository.h"
#include "repositories/comandas/comanda_rights.h"
#include "repositories/comandas/comanda_service.h"
#include "repositories/comandas/comandas_repository_provider.h"
#include "repositories/customers/customer_repository_provider.h"
#include "repositories/frame/hand_over.h"
#include "repositories/frame/hand_over_steps.h"
#include "repositories/products/product_repository.h"

namespace tarvex {
namespace {

std::string twoDecimals(double value) {
  char text[64];
  const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
  return std::string(text, written.ptr);
}

std::optional<std::string> discountTypeName(const std::optional<DiscountType>& type) {
  if (!type) return std::nullopt;
  return std::string(enumName(*type));
}

// The cart's discount and customer cleared, in the job of a write.
void clearDiscountAndCustomerOn(DatabaseSession& session, const std::string& instanceId) {
  CartDao::updateCartInstanceDiscountOn(session, instanceId, std::nullopt, 0);
  CartDao::updateCartInstanceCustomerOn(session, instanceId, std::nullopt, std::nullopt);
}

bool isUnstarted(ComandaStatus status) { return status == ComandaStatus::pendiente || status == ComandaStatus::bloqueado; }

std::vector<CartItemViewModel>::iterator lineWithId(std::vector<CartItemViewModel>& lines, const std::string& id) {
  return std::find_if(lines.begin(), lines.end(), [&](const CartItemViewModel& line) { return line.id == id; });
}

/// The cart an addition hands over first, when no hand-over has carried it yet.
struct AddedCart {
  std::string id;
  std::string name;
  std::string userId;
  std::optional<std::string> discountType;
  double discountValue = 0;
};

// A failed hand-over of the addition as HandOverFailed, also after a commit,
// so that the addition can tell it from a failed write.
Task<void> failingAsHandOver(Task<void> handOver) {
  try {
    co_await std::move(handOver);
  } catch (const OperationCancelled&) {
    throw;
  } catch (const HandOverFailed&) {
    throw;
  } catch (const std::exception& error) {
    throw HandOverFailed(error.what());
  } catch (...) {
    throw HandOverFailed("the hand-over failed");
  }
}

// The addition's hand-overs: the cart once, whose failure undoes the
// addition, then the line, whose failure after a commit is only logged.
Task<void> handOverAddition(std::shared_ptr<SyncInterceptor> handOvers, std::optional<AddedCart> cart,
                            CartLineState line) {
  if (cart) {
    auto creating = failingAsHandOver(handOvers->syncCartInstanceCreate(cart->id, cart->name, cart->userId, true,
                                                                        cart->discountType, cart->discountValue));
    co_await std::move(creating);
  }
  auto mirroring = handOverLogged(handOvers->syncCartItemUpsert(std::move(line)), "Cart line");
  co_await std::move(mirroring);
}

}  // namespace

// ---- Adding -------------------------------------------------------------------------

Task<void> CartNotifier::addToCart(ProductViewModel product) {
  auto queued = std::make_shared<SharedTask<bool>>(
      SharedTask<bool>::start(scope_, queuedAdd(this, addQueue_, std::move(product))));
  addQueue_ = queued;
  return awaitAdd(std::move(queued));
}

Task<bool> CartNotifier::addToCartReporting(ProductViewModel product) {
  auto queued = std::make_shared<SharedTask<bool>>(
      SharedTask<bool>::start(scope_, queuedAdd(this, addQueue_, std::move(product))));
  addQueue_ = queued;
  return queued->result();
}

Task<void> CartNotifier::awaitAdd(std::shared_ptr<SharedTask<bool>> queued) { co_await queued->result(); }

Task<bool> CartNotifier::queuedAdd(CartNotifier* self, std::shared_ptr<SharedTask<bool>> previous,
                                   ProductViewModel product) {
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
  std::shared_ptr<ProductRepository> productRepository = products();
  auto reserve = productRepository->reserveStock(product.id, 1);
  if (!co_await std::move(reserve)) {
    notify(AppException::noStock());
    co_return false;
  }

  // On a client the remote repository sends the write; otherwise the line
  // and its hand-overs are one job.
  const bool ownWrite = shouldSync();
  std::string instanceId;
  std::vector<CartItemViewModel> before;
  std::vector<CartItemViewModel> lines;
  std::string lineId;
  bool newLine = false;
  bool cartHandedOver = false;
  bool handedOverInside = false;
  std::exception_ptr failed;
  std::exception_ptr handOverFailed;
  try {
    const CartInstanceViewModel instance = activeInstance();
    instanceId = instance.id;
    std::shared_ptr<CartRepository> repository = carts();
    auto find = repository->findMutableItemId(instanceId, product.id);
    const std::optional<std::string> mutableId = co_await std::move(find);
    before = instance.items;
    lines = before;
    auto line = mutableId ? lineWithId(lines, *mutableId) : lines.end();
    newLine = line == lines.end();
    if (!ownWrite) {
      if (newLine) {
        auto add = repository->addItem(instanceId, product.id, 1);
        lineId = co_await std::move(add);
        lines.push_back(CartItemViewModel{.id = lineId, .product = product, .quantity = 1});
      } else {
        lineId = line->id;
        line->quantity += 1;
        auto increment = repository->incrementItem(instanceId, lineId);
        co_await std::move(increment);
      }
    } else {
      if (newLine) {
        lineId = generateUuid();
        lines.push_back(CartItemViewModel{.id = lineId, .product = product, .quantity = 1});
      } else {
        lineId = line->id;
        line->quantity += 1;
      }
      std::optional<AddedCart> cart;
      if (!syncedInstanceIds_.contains(instanceId)) {
        std::optional<CartInstanceViewModel> shown = instanceById(instanceId);
        if (!shown) shown = CartInstanceViewModel{.id = instanceId};
        cart = AddedCart{.id = instanceId, .name = shown->name, .userId = requireUser().id,
                         .discountType = std::nullopt, .discountValue = shown->discountValue};
        if (shown->discountType) cart->discountType = std::string(enumName(*shown->discountType));
      }
      cartHandedOver = cart.has_value();
      std::shared_ptr<SyncInterceptor> handOvers = interceptor();
      handedOverInside = handOvers->handsOverInsideWrites();
      std::shared_ptr<AppDatabase> database = ref_.read(databaseProvider);
      auto adding = handOvers->commitWithHandOver<bool>(
          *database, {},
          [instanceId, productId = product.id, lineId, newLine](DatabaseSession& session) {
            if (newLine) {
              CartDao::insertItemToCartOn(session, instanceId, productId, 1, lineId);
            } else {
              CartDao::incrementItemQuantityOn(session, lineId, 1);
            }
            return true;
          },
          [handOvers, cart = std::move(cart), line = lineState(instanceId, *lineWithId(lines, lineId))](const bool&) {
            return handOverAddition(handOvers, cart, line);
          });
      try {
        co_await std::move(adding);
      } catch (const HandOverFailed&) {
        handOverFailed = std::current_exception();
      }
    }
  } catch (const OperationCancelled&) {
    throw;
  } catch (...) {
    failed = std::current_exception();
  }
  if (failed || (handOverFailed && handedOverInside)) {
    // The reserved unit belongs to no line: it goes back before the failure
    // reaches the caller.
    try {
      auto giveBack = productRepository->restoreStock(product.id, 1);
      co_await std::move(giveBack);
    } catch (const OperationCancelled&) {
      throw;
    } catch (...) {
      logBestEffortFailure("addToCart could not give back the unit of " + product.id, LogLevel::error);
    }
    if (failed) std::rethrow_exception(failed);
  }
  if (handOverFailed) {
    AppLogger::debug("Sync failed for addToCart " + product.id + ", rolling back: " + errorText(handOverFailed));
    if (!handedOverInside) {
      // The line was stored before its hand-over failed: it is undone.
      scope_.spawn(logCartAction("Agregado: " + product.name + " x1"));
      auto rollBack = rollBackAddToCart(product, instanceId, before, lineId, newLine);
      co_await std::move(rollBack);
    }
    notify(AppException::custom(std::string(currentL10n()->sErrorDeConexionConElServidor())));
    co_return false;
  }
  if (cartHandedOver) syncedInstanceIds_.insert(instanceId);

  scope_.spawn(logCartAction("Agregado: " + product.name + " x1"));
  publishLines(instanceId, lines);
  co_return true;
}

Task<void> CartNotifier::rollBackAddToCart(ProductViewModel product, std::string instanceId,
                                           std::vector<CartItemViewModel> before, std::string lineId, bool newLine) {
  co_await products()->restoreStock(product.id, 1);
  std::shared_ptr<CartRepository> repository = carts();
  if (newLine) {
    co_await repository->removeItem(instanceId, lineId);
    std::erase_if(before, [&](const CartItemViewModel& line) { return line.id == lineId; });
    publishLines(instanceId, std::move(before));
    co_return;
  }
  const auto earlier = lineWithId(before, lineId);
  if (earlier == before.end()) co_return;
  co_await repository->updateItemQuantity(instanceId, lineId, earlier->quantity);
  publishLines(instanceId, std::move(before));
}

// ---- Taking away --------------------------------------------------------------------

Task<bool> CartNotifier::removeFromCart(CartItemViewModel item) { return alive(removeFromCartNow(std::move(item))); }
Task<bool> CartNotifier::removeLine(CartItemViewModel item) { return alive(removeLineNow(std::move(item))); }

Task<bool> CartNotifier::removeFromCartNow(CartItemViewModel item) {
  if (item.isSent()) {
    refuse(Refusal(RefusalKind::cartLineSent));
    co_return false;
  }
  const CartInstanceViewModel instance = activeInstance();
  std::vector<CartItemViewModel> lines = instance.items;
  auto line = lineWithId(lines, item.id);
  if (line == lines.end()) co_return true;
  const CartItemViewModel found = *line;

  std::shared_ptr<CartRepository> repository = carts();
  std::shared_ptr<ProductRepository> productRepository = products();
  const bool lastUnit = found.quantity <= 1;
  if (lastUnit) {
    auto orders = comandasForLine(instance, found);
    std::vector<Comanda> comandas = co_await std::move(orders);
    auto cancelled = cancelComandas(std::move(comandas), std::string(currentL10n()->sEstrategiaDeMarchaCambiadaANoMarchado()), true);
    if (!co_await std::move(cancelled)) co_return false;
    lines.erase(line);
  } else {
    line->quantity -= 1;
  }
  CartItemViewModel handedOver = found;
  handedOver.quantity = found.quantity - 1;
  if (shouldSync()) {
    // The line with its hand-over first: a write that did not happen gives no unit back.
    auto writing = commitOwnWrite(
        [lineId = found.id, lastUnit, quantity = handedOver.quantity](DatabaseSession& session) {
          if (lastUnit) {
            CartDao::removeLineOn(session, {.cartItemId = lineId});
          } else {
            CartDao::updateLineOn(session, {.cartItemId = lineId}, {.quantity = quantity});
          }
        },
        {lineHandOver(instance.id, handedOver)}, "Cart line");
    co_await std::move(writing);
    co_await productRepository->restoreStock(found.product.id, 1);
  } else {
    co_await productRepository->restoreStock(found.product.id, 1);
    if (lastUnit) {
      co_await repository->removeItem(instance.id, found.id);
    } else {
      co_await repository->updateItemQuantity(instance.id, found.id, handedOver.quantity);
    }
  }
  co_await logCartAction("Eliminado: " + found.product.name + " x1");
  publishLines(instance.id, std::move(lines));
  co_return true;
}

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
  if (shouldSync()) {
    CartItemViewModel handedOver = found;
    handedOver.quantity = 0;
    auto writing = commitOwnWrite(
        [lineId = found.id](DatabaseSession& session) { CartDao::removeLineOn(session, {.cartItemId = lineId}); },
        {lineHandOver(instance.id, handedOver)}, "Cart line");
    co_await std::move(writing);
    co_await products()->restoreStock(found.product.id, found.quantity);
  } else {
    co_await products()->restoreStock(found.product.id, found.quantity);
    co_await carts()->removeItem(instance.id, found.id);
  }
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
  const std::string instanceId = activeInstance().id;
  if (shouldSync()) {
    auto writing = commitOwnWrite(
        [instanceId, name, value](DatabaseSession& session) {
          CartDao::updateCartInstanceDiscountOn(session, instanceId, name, value);
        },
        {instanceUpdateHandOver(instanceId, CartInstanceChange{.discountType = name, .discountValue = value})},
        "Cart discount", {"cart_instances"});
    co_await std::move(writing);
  } else {
    co_await carts()->updateInstanceDiscount(instanceId, name, value);
  }
  co_await logCartAction("Descuento global: " + name + " " + twoDecimals(value));
  if (std::optional<CartInstanceViewModel> instance = instanceById(instanceId)) {
    instance->discountType = type;
    instance->discountValue = value;
    replaceInstance(*instance);
  }
}

Task<void> CartNotifier::clearGlobalDiscountNow() {
  const std::string instanceId = activeInstance().id;
  if (shouldSync()) {
    auto writing = commitOwnWrite(
        [instanceId](DatabaseSession& session) {
          CartDao::updateCartInstanceDiscountOn(session, instanceId, std::nullopt, 0);
        },
        {instanceUpdateHandOver(instanceId, CartInstanceChange{.discountValue = 0.0, .updateDiscount = true})},
        "Cart discount", {"cart_instances"});
    co_await std::move(writing);
  } else {
    co_await carts()->updateInstanceDiscount(instanceId, std::nullopt, 0);
  }
  co_await logCartAction("Descuento global removido");
  if (std::optional<CartInstanceViewModel> instance = instanceById(instanceId)) {
    instance->discountType.reset();
    instance->discountValue = 0;
    replaceInstance(*instance);
  }
}

Task<void> CartNotifier::selectCustomerNow(std::string customerId, std::string customerName) {
  requireState();
  auto read = ref_.read(customerRepositoryProvider)->getCustomerById(customerId);
  const std::optional<Customer> customer = co_await std::move(read);
  std::optional<DiscountType> type;
  double value = 0;
  if (customer) {
    const std::optional<DiscountType> defaultType = discountTypeFromString(customer->defaultDiscountType);
    if (defaultType && validateDiscount(defaultType, customer->defaultDiscountValue)) {
      type = defaultType;
      value = customer->defaultDiscountValue;
    }
  }
  const std::string instanceId = activeInstance().id;
  if (shouldSync()) {
    // The discount travels whole, so a customer without one clears the type
    // on the receivers too.
    CartInstanceChange change{.discountType = discountTypeName(type),
                              .discountValue = value,
                              .selectedCustomerId = customerId,
                              .selectedCustomerName = customerName,
                              .updateDiscount = true};
    auto writing = commitOwnWrite(
        [instanceId, typeName = discountTypeName(type), value, customerId, customerName](DatabaseSession& session) {
          CartDao::updateCartInstanceDiscountOn(session, instanceId, typeName, value);
          CartDao::updateCartInstanceCustomerOn(session, instanceId, customerId, customerName);
        },
        {instanceUpdateHandOver(instanceId, std::move(change))}, "Cart customer", {"cart_instances"});
    co_await std::move(writing);
  } else {
    std::shared_ptr<CartRepository> repository = carts();
    co_await repository->updateInstanceDiscount(instanceId, discountTypeName(type), value);
    co_await repository->updateInstanceCustomer(instanceId, customerId, customerName);
  }
  co_await logCartAction("Cliente asignado: " + customerName);
  if (std::optional<CartInstanceViewModel> instance = instanceById(instanceId)) {
    instance->selectedCustomerId = customerId;
    instance->selectedCustomerName = customerName;
    instance->discountType = type;
    instance->discountValue = value;
    replaceInstance(*instance);
  }
}

Task<void> CartNotifier::clearSelectedCustomerNow() {
  const std::string instanceId = activeInstance().id;
  if (shouldSync()) {
    auto writing = commitOwnWrite(
        [instanceId](DatabaseSession& session) { clearDiscountAndCustomerOn(session, instanceId); },
        {instanceUpdateHandOver(
            instanceId, CartInstanceChange{.discountValue = 0.0, .updateDiscount = true, .updateCustomer = true})},
        "Cart customer", {"cart_instances"});
    co_await std::move(writing);
  } else {
    std::shared_ptr<CartRepository> repository = carts();
    co_await repository->updateInstanceDiscount(instanceId, std::nullopt, 0);
    co_await repository->updateInstanceCustomer(instanceId, std::nullopt, std::nullopt);
  }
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
  const std::vector<CartItemViewModel> lines = instance.items;
  if (options.cancelComandas && instance.preSaleId && !instance.preSaleId->empty()) {
    auto cancelled = cancelUnstartedNow(instance, std::string(currentL10n()->sCarritoVaciadoAntesDelPago()));
    // An order the kitchen keeps must keep its line and its stock.
    if (!co_await std::move(cancelled)) co_return;
  }
  const bool ownWrite = shouldSync();
  if (ownWrite) {
    // The emptied cart with its hand-overs first: a write that did not
    // happen gives no unit back.
    std::vector<HandOverStep> handOvers;
    for (CartItemViewModel line : lines) {
      line.quantity = 0;
      handOvers.push_back(lineHandOver(instance.id, line));
    }
    handOvers.push_back(instanceUpdateHandOver(
        instance.id, CartInstanceChange{.discountValue = 0.0, .updateDiscount = true, .updateCustomer = true}));
    auto writing = commitOwnWrite(
        [instanceId = instance.id](DatabaseSession& session) {
          CartDao::clearCartOn(session, instanceId);
          clearDiscountAndCustomerOn(session, instanceId);
        },
        std::move(handOvers), "Cart clear", {"cart_items", "cart_instances"});
    co_await std::move(writing);
  }
  if (options.restoreStock) {
    std::shared_ptr<ProductRepository> productRepository = products();
    for (const CartItemViewModel& line : lines) {
      co_await productRepository->restoreStock(line.product.id, line.quantity);
    }
  }
  if (!ownWrite) {
    std::shared_ptr<CartRepository> repository = carts();
    co_await repository->clearCart(instance.id);
    co_await repository->updateInstanceDiscount(instance.id, std::nullopt, 0);
    co_await repository->updateInstanceCustomer(instance.id, std::nullopt, std::nullopt);
  }
  co_await logCartAction("Carrito vaciado");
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

Task<bool> CartNotifier::cancelUnstartedNow(CartInstanceViewModel instance, std::string reason) {
  if (!instance.preSaleId || instance.preSaleId->empty()) co_return true;
  auto read = ref_.read(comandasRepositoryProvider)->getComandasByPreSaleId(*instance.preSaleId);
  std::vector<Comanda> comandas = co_await std::move(read);
  auto cancelled = cancelComandas(std::move(comandas), std::move(reason), false);
  co_return co_await std::move(cancelled);
}

Task<std::vector<Comanda>> CartNotifier::comandasForLine(CartInstanceViewModel instance, CartItemViewModel item) {
  if (!instance.preSaleId || instance.preSaleId->empty()) co_return std::vector<Comanda>{};
  const auto linesOfProduct = std::count_if(instance.items.begin(), instance.items.end(),
                                            [&](const CartItemViewModel& line) { return line.product.id == item.product.id; });
  auto read = ref_.read(comandasRepositoryProvider)
                  ->getComandasByPreSaleAndCartItem(*instance.preSaleId, item.id, item.product.id, linesOfProduct < 2);
  co_return co_await std::move(read);
}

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
    for (const Comanda& comanda : unstarted) {
      auto cancel = service->cancelComanda(comanda, reason);
      co_await std::move(cancel);
    }
  } catch (const OperationCancelled&) {
    throw;
  } catch (...) {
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
