// SPDX-License-Identifier: MIT
#include "presentation/pos/cart_notifier.h"

#include <algorithm>
#include <utility>

#include "core/async/cancellation.h"
#include "core/async/main_context.h"
#include "core/errors/state_error.h"
#include "core/l10n/app_exception.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/best_effort.h"
#include "core/l10n/refusal.h"
#include "core/utils/app_logger.h"
#include "core/utils/uuid.h"
#include "data/database/app_database.h"
#include "data/enums/audit_action.h"
#include "data/providers/audit_service.h"
#include "data/providers/auth_provider.h"
#include "data/providers/database_providers.h"
#include "network/sync/sync_interceptor.h"
#include "network/sync/sync_operation_mode.h"
#include "presentation/notifications/notification_notifier.h"
#include "presentation/pos/cart_checkout.h"
#include "presentation/pos/cart_providers.h"
#include "repositories/cart/cart_repository_provider.h"
#include "repositories/comandas/comandas_repository_provider.h"
#include "repositories/pre_sales/pre_sale_repository_provider.h"
#include "repositories/products/product_repository_provider.h"
#include "repositories/taxes/tax_providers.h"

namespace tarvex {
namespace {

CartStateViewModel signedOutPlaceholder() {
  CartInstanceViewModel placeholder{.id = "", .name = kDefaultCartInstanceName, .isActive = true};
  return CartStateViewModel{.instances = {std::move(placeholder)}, .activeInstanceIndex = 0};
}

CartItemViewModel cartLineFromRow(const CartItemWithProduct& row) {
  const CartItem& item = row.item;
  return CartItemViewModel{
      .id = item.id,
      .product = ProductViewModel::fromProduct(row.product, std::nullopt, false),
      .quantity = item.quantity,
      .discountType = discountTypeFromString(item.discountType),
      .discountValue = item.discountValue,
      // A line stored without a strategy has not been sent.
      .sendStrategy = item.sendStrategy.value_or(SendStrategy::notSent),
      .dependsOnProductId = item.dependsOnProductId,
      .notes = item.notes,
  };
}

}  // namespace

CartNotifier::CartNotifier(Ref ref)
    : Notifier(CartState{}), ref_(std::move(ref)), checkout_(std::make_unique<CartCheckout>(*this)) {
  std::weak_ptr<bool> alive = alive_;
  auto rebuildOnChange = [this, alive](const auto&) {
    if (alive.lock()) scheduleRebuild();
  };
  ref_.listen(authProvider, rebuildOnChange);
  ref_.listen(syncModeProvider, rebuildOnChange);
  ref_.listen(cartInstancesStreamProvider, rebuildOnChange);
  scheduleRebuild();
}

CartNotifier::~CartNotifier() { scope_.requestStop(); }

// ---- Checkout (CartCheckout) ----------------------------------------------------------

Task<std::optional<std::string>> CartNotifier::processPayment(Payment payment) {
  return alive(checkout_->processPayment(std::move(payment)));
}
Task<bool> CartNotifier::sendPendingComandas() { return alive(checkout_->sendPendingComandas()); }
bool CartNotifier::hasPendingComandas() const noexcept { return checkout_->hasPendingComandas(); }
bool CartNotifier::paymentInProgress() const noexcept { return checkout_->inProgress(); }

// ---- Building -------------------------------------------------------------------

void CartNotifier::scheduleRebuild() {
  const std::uint64_t generation = ++generation_;
  if (!state().isLoading) setState(CartState{.cart = state().cart, .isLoading = true, .error = state().error});
  scope_.spawn(rebuildInto(this, generation));
}

Task<void> CartNotifier::rebuildInto(CartNotifier* self, std::uint64_t generation) {
  // Later: a change seldom comes alone (a sign-in also changes the stored
  // carts), and only the newest request is built.
  co_await resumeOnMain();
  if (generation != self->generation_) co_return;
  std::optional<CartStateViewModel> built;
  std::exception_ptr error;
  const std::weak_ptr<bool> alive = self->alive_;
  try {
    built.emplace(co_await self->buildState());
  } catch (const OperationCancelled&) {
    throw;
  } catch (...) {
    error = std::current_exception();
  }
  if (!alive.lock() || generation != self->generation_) co_return;
  if (built) {
    self->setState(CartState{.cart = std::move(built), .isLoading = false, .error = nullptr});
  } else {
    self->setState(CartState{.cart = self->state().cart, .isLoading = false, .error = error});
  }
}

Task<CartStateViewModel> CartNotifier::buildState() {
  const std::optional<UserViewModel> user = ref_.read(authProvider);
  if (!user) co_return signedOutPlaceholder();
  if (!listeningToTaxes_) {
    // Only once someone is signed in: a signed-out build touches no repository.
    listeningToTaxes_ = true;
    std::weak_ptr<bool> alive = alive_;
    ref_.listen(activeTaxesProvider, [this, alive](const auto&) {
      if (alive.lock()) scheduleRebuild();
    });
  }
  const std::vector<Tax> taxes = currentTaxes();
  std::shared_ptr<CartRepository> cartRepository = carts();
  preSales();  // fails here, not halfway, when the mode's repositories cannot be made

  // The watch tells that the carts changed; the rows are read afresh, after
  // every write already made, so a build never brings back lines that an
  // operation has just changed (the watch's last value may be older).
  const AsyncValue<std::vector<CartInstanceWithItems>> watched = ref_.read(cartInstancesStreamProvider);
  if (watched.hasError()) std::rethrow_exception(watched.error());
  std::vector<CartInstanceWithItems> rows = co_await cartRepository->getCartInstancesForUser(user->id);

  if (rows.empty()) {
    auto made = defaultInstanceFor(user->id, taxes);
    CartInstanceViewModel instance = co_await std::move(made);
    co_return CartStateViewModel{.instances = {std::move(instance)}, .activeInstanceIndex = 0};
  }

  if (defaultInstanceUserId_ == user->id && defaultInstance_ &&
      std::any_of(rows.begin(), rows.end(),
                  [&](const CartInstanceWithItems& row) { return row.instance.id == defaultInstance_->id; })) {
    defaultInstance_.reset();
    defaultInstanceUserId_.reset();
  }

  CartStateViewModel built;
  for (const CartInstanceWithItems& row : rows) {
    auto lookUp = preSaleForInstance(row.instance.id);
    const std::optional<PreSale> preSale = co_await std::move(lookUp);
    // A cart without an open pre-sale cannot be sold from; it stays out.
    if (!preSale) continue;
    CartInstanceViewModel instance{
        .id = row.instance.id,
        .name = row.instance.name,
        .isActive = row.instance.isActive,
        .preSaleId = preSale->id,
        .selectedCustomerId = row.instance.selectedCustomerId,
        .selectedCustomerName = row.instance.selectedCustomerName,
        .discountType = discountTypeFromString(row.instance.discountType),
        .discountValue = row.instance.discountValue,
        .activeTaxes = taxes,
    };
    for (const CartItemWithProduct& line : row.items) instance.items.push_back(cartLineFromRow(line));
    built.instances.push_back(std::move(instance));
  }
  const auto active = std::find_if(built.instances.begin(), built.instances.end(),
                                   [](const CartInstanceViewModel& instance) { return instance.isActive; });
  built.activeInstanceIndex = active == built.instances.end() ? 0 : active - built.instances.begin();
  co_return built;
}

Task<CartInstanceViewModel> CartNotifier::defaultInstanceFor(std::string userId, std::vector<Tax> taxes) {
  if (defaultInstanceUserId_ == userId && defaultInstance_) co_return *defaultInstance_;
  if (!pendingDefault_) {
    pendingDefault_ = SharedTask<CartInstanceViewModel>::start(scope_, createDefault(carts(), userId, taxes));
  }
  SharedTask<CartInstanceViewModel> pending = *pendingDefault_;
  std::optional<CartInstanceViewModel> made;
  std::exception_ptr error;
  try {
    made.emplace(co_await pending.result());
  } catch (...) {
    error = std::current_exception();
  }
  if (pendingDefault_ && pendingDefault_->isSettled()) pendingDefault_.reset();
  if (error) std::rethrow_exception(error);
  defaultInstance_ = *made;
  defaultInstanceUserId_ = userId;
  co_return std::move(*made);
}

Task<CartInstanceViewModel> CartNotifier::createDefault(std::shared_ptr<CartRepository> carts, std::string userId,
                                                        std::vector<Tax> taxes) {
  auto ensuring = carts->ensureDefaultCartWithPreSale(std::move(userId));
  DefaultCart made = co_await std::move(ensuring);
  co_return CartInstanceViewModel{.id = made.instance.id,
                                  .name = made.instance.name,
                                  .isActive = made.instance.isActive,
                                  .preSaleId = std::move(made.preSaleId),
                                  .activeTaxes = std::move(taxes)};
}

Task<std::optional<PreSale>> CartNotifier::preSaleForInstance(std::string instanceId) {
  auto found = pendingPreSales_.find(instanceId);
  if (found == pendingPreSales_.end()) {
    found = pendingPreSales_
                .emplace(instanceId, SharedTask<std::optional<PreSale>>::start(scope_, lookUpPreSale(preSales(), instanceId)))
                .first;
  }
  SharedTask<std::optional<PreSale>> pending = found->second;
  std::optional<std::optional<PreSale>> result;
  std::exception_ptr error;
  const std::weak_ptr<bool> alive = alive_;
  try {
    result.emplace(co_await pending.result());
  } catch (...) {
    error = std::current_exception();
  }
  // The look-up is shared and may settle after the holder has gone.
  if (!alive.lock()) throw OperationCancelled();
  const auto settled = pendingPreSales_.find(instanceId);
  if (settled != pendingPreSales_.end() && settled->second.isSettled()) pendingPreSales_.erase(settled);
  if (error) std::rethrow_exception(error);
  co_return std::move(*result);
}

Task<std::optional<PreSale>> CartNotifier::lookUpPreSale(std::shared_ptr<PreSaleRepository> preSales,
                                                         std::string instanceId) {
  std::optional<PreSale> existing = co_await preSales->getByCartInstanceId(instanceId);
  if (existing) co_return existing;
  const std::string createdId = co_await preSales->createPreSale(instanceId);
  // A client's server may answer without an id: no pre-sale then.
  if (createdId.empty()) co_return std::nullopt;
  co_return co_await preSales->getById(createdId);
}

// ---- Shared helpers ---------------------------------------------------------------

const CartStateViewModel& CartNotifier::requireState() const {
  if (!state().cart) throw StateError("Cart state is not loaded yet");
  return *state().cart;
}

UserViewModel CartNotifier::requireUser() {
  const std::optional<UserViewModel> user = ref_.read(authProvider);
  if (!user) throw StateError(std::string(currentL10n()->sNoHayUsuarioAutenticado()));
  return *user;
}

CartInstanceViewModel CartNotifier::activeInstance() const {
  const CartStateViewModel& cart = requireState();
  if (cart.instances.empty()) throw StateError("There is no open cart");
  return cart.activeInstance();
}

std::vector<Tax> CartNotifier::currentTaxes() {
  try {
    const AsyncValue<std::vector<Tax>> taxes = ref_.read(activeTaxesProvider);
    if (const std::vector<Tax>* list = taxes.valueOrNull()) return *list;
  } catch (const std::exception&) {
    logBestEffortFailure("Active taxes not readable");
  }
  return {};
}

void CartNotifier::publishCart(CartStateViewModel cart, bool confirm) {
  setState(CartState{.cart = std::move(cart), .isLoading = state().isLoading, .error = nullptr});
  // A build under way may have read the rows before this operation wrote:
  // it is dropped, and a new one confirms the copy from the stored carts.
  if (confirm) scheduleRebuild();
}

void CartNotifier::replaceInstance(const CartInstanceViewModel& replacement) {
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

std::optional<CartInstanceViewModel> CartNotifier::instanceById(const std::string& id) const {
  for (const CartInstanceViewModel& instance : requireState().instances) {
    if (instance.id == id) return instance;
  }
  return std::nullopt;
}

void CartNotifier::publishLines(const std::string& instanceId, std::vector<CartItemViewModel> items) {
  std::optional<CartInstanceViewModel> instance = instanceById(instanceId);
  if (!instance) return;
  instance->items = std::move(items);
  replaceInstance(*instance);
}

void CartNotifier::publishFailure(std::exception_ptr error) { notifyCaught(std::move(error)); }

Task<void> CartNotifier::logCartAction(std::string details) {
  try {
    std::optional<std::string> entityId;
    if (state().cart && !state().cart->instances.empty()) entityId = activeInstance().id;
    std::shared_ptr<AuditService> audit = ref_.read(auditServiceProvider);
    auto write = audit->log(AuditAction::cartAction, "cart", std::move(details), std::move(entityId));
    co_await std::move(write);
  } catch (const OperationCancelled&) {
    throw;
  } catch (...) {
    logBestEffortFailure("No se pudo registrar auditoría de carrito", LogLevel::error, "audit");
  }
}

CartAuditEntry CartNotifier::cartAudit(std::string details) {
  return CartAuditEntry{.details = std::move(details), .user = ref_.read(authProvider)};
}

bool CartNotifier::shouldSync() { return ref_.read(syncModeProvider) != SyncOperationMode::client; }

std::shared_ptr<CartRepository> CartNotifier::carts() { return ref_.read(cartRepositoryProvider); }
std::shared_ptr<PreSaleRepository> CartNotifier::preSales() { return ref_.read(preSaleRepositoryProvider); }
std::shared_ptr<ProductRepository> CartNotifier::products() { return ref_.read(productRepositoryProvider); }

void CartNotifier::notify(const AppException& exception) {
  ref_.read(notificationProvider.notifier())->notify(exception);
}

void CartNotifier::refuse(const Refusal& refusal) { notify(AppException::fromRefusal(refusal)); }

void CartNotifier::notifyCaught(std::exception_ptr error) {
  ref_.read(notificationProvider.notifier())->notifyCaught(std::move(error), std::nullopt);
}

// ---- Whole carts ----------------------------------------------------------------------

Task<void> CartNotifier::addInstance(std::string name) { return alive(addInstanceNow(std::move(name))); }
Task<void> CartNotifier::switchInstance(CartInstanceViewModel instance) {
  return alive(switchInstanceNow(std::move(instance)));
}
Task<void> CartNotifier::removeInstance(CartInstanceViewModel instance) {
  return alive(removeInstanceNow(std::move(instance)));
}

Task<void> CartNotifier::addInstanceNow(std::string name) {
  requireState();
  const UserViewModel user = requireUser();
  auto creating = carts()->createCartWithPreSale(name, user.id, cartAudit("Nueva instancia: " + name));
  const NewCart created = co_await std::move(creating);
  const std::string& id = created.id;
  const std::string& preSaleId = created.preSaleId;

  CartStateViewModel next = requireState();
  CartInstanceViewModel added{.id = id, .name = name, .isActive = false, .preSaleId = preSaleId,
                              .activeTaxes = currentTaxes()};
  next.instances.push_back(added);
  publishCart(std::move(next));
  co_await switchInstanceNow(std::move(added));
}

Task<void> CartNotifier::switchInstanceNow(CartInstanceViewModel instance) {
  const CartStateViewModel& current = requireState();
  auto found = std::find(current.instances.begin(), current.instances.end(), instance);
  // The screen may hold a copy from before the last rebuild: the same cart by id.
  if (found == current.instances.end()) {
    found = std::find_if(current.instances.begin(), current.instances.end(),
                         [&](const CartInstanceViewModel& candidate) { return candidate.id == instance.id; });
  }
  if (found == current.instances.end()) {
    AppLogger::debug("switchInstance: the cart " + instance.id + " is no longer open");
    co_return;
  }
  const std::string targetId = found->id;
  const std::optional<std::string> previousId =
      current.instances.empty() ? std::nullopt : std::optional<std::string>(activeInstance().id);
  const std::optional<std::string> leftId =
      previousId && *previousId != targetId ? previousId : std::optional<std::string>();

  co_await carts()->setActiveCart(targetId, leftId);

  CartStateViewModel next = requireState();
  const auto position = std::find_if(next.instances.begin(), next.instances.end(),
                                     [&](const CartInstanceViewModel& candidate) { return candidate.id == targetId; });
  if (position != next.instances.end()) {
    next.activeInstanceIndex = position - next.instances.begin();
    publishCart(std::move(next));
  }
}

Task<void> CartNotifier::removeInstanceNow(CartInstanceViewModel instance) {
  const CartStateViewModel& current = requireState();
  if (current.instances.size() <= 1) co_return;
  if (std::none_of(current.instances.begin(), current.instances.end(),
                   [&](const CartInstanceViewModel& open) { return open.id == instance.id; })) {
    co_return;
  }

  // The kitchen must not keep cooking for a cart that is gone: when one of
  // its orders cannot be cancelled the cart stays, with its stock.
  if (instance.preSaleId && !instance.preSaleId->empty()) {
    auto read = ref_.read(comandasRepositoryProvider)->getComandasByPreSaleId(*instance.preSaleId);
    std::vector<Comanda> comandas = co_await std::move(read);
    auto cancelled = cancelComandas(std::move(comandas), std::string(currentL10n()->sInstanciaDeCarritoEliminada()), false);
    if (!co_await std::move(cancelled)) co_return;
  }

  // The carts left; when the removed one was active, the one at its place
  // (or the last) becomes active.
  const CartStateViewModel& now = requireState();
  const std::string previousActiveId = now.instances.empty() ? std::string() : activeInstance().id;
  const std::int64_t oldIndex = now.activeInstanceIndex;
  CartStateViewModel next{.instances = {}, .activeInstanceIndex = 0};
  for (const CartInstanceViewModel& candidate : now.instances) {
    if (candidate.id != instance.id) next.instances.push_back(candidate);
  }
  std::optional<std::string> fallbackId;
  const auto stillActive = std::find_if(next.instances.begin(), next.instances.end(),
                                        [&](const CartInstanceViewModel& c) { return c.id == previousActiveId; });
  if (stillActive != next.instances.end()) {
    next.activeInstanceIndex = stillActive - next.instances.begin();
  } else if (!next.instances.empty()) {
    next.activeInstanceIndex = std::min<std::int64_t>(oldIndex, static_cast<std::int64_t>(next.instances.size()) - 1);
    fallbackId = next.instances[static_cast<std::size_t>(next.activeInstanceIndex)].id;
  }

  // The cart first: a removal that did not happen gives no unit back.
  co_await carts()->deleteCart(instance.id, fallbackId, cartAudit("Instancia eliminada: " + instance.name));
  std::shared_ptr<ProductRepository> productRepository = products();
  for (const CartItemViewModel& item : instance.items) {
    co_await productRepository->restoreStock(item.product.id, item.quantity);
  }
  publishCart(std::move(next));
}

// ---- Hooks ------------------------------------------------------------------------

void CartNotifier::clearAreaForCartItems(const std::string& areaId) {
  if (!state().cart) return;
  CartStateViewModel next = *state().cart;
  bool changed = false;
  for (CartInstanceViewModel& instance : next.instances) {
    for (CartItemViewModel& item : instance.items) {
      if (item.product.areaId == areaId) {
        item.product.areaId.reset();
        changed = true;
      }
    }
  }
  if (changed) publishCart(std::move(next), false);
}

void CartNotifier::refreshProductInCart(const ProductViewModel& product) {
  if (!state().cart) return;
  CartStateViewModel next = *state().cart;
  bool changed = false;
  for (CartInstanceViewModel& instance : next.instances) {
    for (CartItemViewModel& item : instance.items) {
      if (item.product.id == product.id && item.product != product) {
        item.product = product;
        changed = true;
      }
    }
  }
  if (changed) publishCart(std::move(next), false);
}

}  // namespace tarvex
