// SPDX-License-Identifier: MIT
#include "presentation/pos/cart_notifier.h"

#include <utility>

#include "core/async/cancellation.h"
#include "core/async/main_context.h"
#include "core/l10n/app_exception.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/refusal.h"
#include "data/providers/auth_provider.h"
#include "network/sync/sync_operation_mode.h"
#include "presentation/notifications/notification_notifier.h"
#include "presentation/pos/cart_providers.h"
#include "repositories/cart/cart_kitchen_orders.h"
#include "repositories/cart/cart_service.h"
#include "repositories/taxes/tax_providers.h"

namespace tarvex {
namespace {

// Keeps the signed-in user's carts as one published state and rebuilds it whenever something it
// listens to changes. Each change raises a generation number and spawns a build, and a build
// publishes only if its number is still the newest. Operations are handed to the cart, kitchen and
// checkout services, which get this object as their holder and publish changed copies back through
// it. Additions also pass through a queue, so they run one after another. Without a user, the
// state is a placeholder holding one cart.
CartStateViewModel signedOutPlaceholder() {
  CartInstanceViewModel placeholder{.id = "", .name = kDefaultCartInstanceName, .isActive = true};
  return CartStateViewModel{.instances = {std::move(placeholder)}, .activeInstanceIndex = 0};
}

}  // namespace

CartNotifier::CartNotifier(Ref ref)
    : Notifier(CartState{}),
      ref_(std::move(ref)),
      service_(ref_.read(cartServiceProvider)),
      kitchen_(ref_.read(cartKitchenOrdersProvider)),
      checkout_(std::make_unique<CartCheckout>(ref_.container())) {
  // The listeners hold only a weak reference to the alive flag, so a callback that comes after
  // this object is gone does nothing instead of using a dangling this.
  std::weak_ptr<bool> alive = alive_;
  auto rebuildOnChange = [this, alive](const auto&) {
    if (alive.lock()) scheduleRebuild();
  };
  ref_.listen(authProvider, rebuildOnChange);
  ref_.listen(syncModeProvider, rebuildOnChange);
  ref_.listen(cartInstancesStreamProvider, rebuildOnChange);
  scheduleRebuild();
}

// Asks the builds and queued additions in the scope to stop before the members they use are
// destroyed.
CartNotifier::~CartNotifier() { scope_.requestStop(); }

// ---- Operations --------------------------------------------------------------------

Task<void> CartNotifier::addInstance(std::string name) { return alive(service_->addInstance(*this, std::move(name))); }
Task<void> CartNotifier::switchInstance(CartInstanceViewModel instance) {
  return alive(service_->switchInstance(*this, std::move(instance)));
}
Task<void> CartNotifier::removeInstance(CartInstanceViewModel instance) {
  return alive(service_->removeInstance(*this, std::move(instance)));
}

// Chains the addition behind the current tail of the queue and then becomes the tail. After quick
// taps on A and B, B's task holds A's as its predecessor and starts its own work once A's has
// ended. Reading and replacing the tail happen with no suspension between them, so two calls
// cannot take the same predecessor.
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

// Takes the shared pointer by value so that the coroutine itself owns the task while it waits. The
// result is dropped, but a failure still reaches the caller.
Task<void> CartNotifier::awaitAdd(std::shared_ptr<SharedTask<bool>> queued) { co_await queued->result(); }

Task<bool> CartNotifier::queuedAdd(CartNotifier* self, std::shared_ptr<SharedTask<bool>> previous,
                                   ProductViewModel product) {
  // Held from before the wait, so the provider also stays alive while this addition is only
  // queued.
  Subscription hold = self->ref_.keepAlive();
  if (previous) {
    try {
      co_await previous->result();
    } catch (const OperationCancelled&) {
      // Cancellation must not be swallowed like an ordinary failure, or this addition would still
      // go on to the service after its predecessor was cancelled.
      throw;
    } catch (...) {
      // The caller of that addition has its failure; this one goes on.
    }
  }
  auto add = self->service_->addUnit(*self, std::move(product));
  co_return co_await std::move(add);
}

// Unlike the additions, this goes straight to the service and does not wait in addQueue_.
Task<bool> CartNotifier::removeFromCart(CartItemViewModel item) {
  return alive(service_->removeUnit(*this, std::move(item)));
}
Task<bool> CartNotifier::removeLine(CartItemViewModel item) {
  return alive(service_->removeLine(*this, std::move(item)));
}
Task<void> CartNotifier::applyGlobalDiscount(DiscountType type, double value) {
  return alive(service_->applyGlobalDiscount(*this, type, value));
}
Task<void> CartNotifier::clearGlobalDiscount() { return alive(service_->clearGlobalDiscount(*this)); }
Task<bool> CartNotifier::setItemDiscount(CartItemViewModel line, std::optional<DiscountType> type, double value) {
  return alive(service_->setItemDiscount(*this, std::move(line), type, value));
}
Task<void> CartNotifier::selectCustomer(std::string customerId, std::string customerName) {
  return alive(service_->selectCustomer(*this, std::move(customerId), std::move(customerName)));
}
Task<void> CartNotifier::clearSelectedCustomer() { return alive(service_->clearSelectedCustomer(*this)); }
Task<void> CartNotifier::clearCart(ClearCartOptions options) { return alive(service_->clearCart(*this, options)); }

Task<bool> CartNotifier::setSendStrategy(CartItemViewModel line, SendStrategy strategy,
                                         std::optional<ProductViewModel> dependsOn) {
  return alive(kitchen_->setSendStrategy(*this, std::move(line), strategy, std::move(dependsOn)));
}
Task<bool> CartNotifier::setItemNotes(CartItemViewModel line, std::optional<std::string> notes) {
  return alive(kitchen_->setItemNotes(*this, std::move(line), std::move(notes)));
}
Task<bool> CartNotifier::cancelMarcha(CartItemViewModel line) {
  return alive(kitchen_->cancelMarcha(*this, std::move(line)));
}

Task<std::optional<std::string>> CartNotifier::processPayment(Payment payment) {
  return alive(checkout_->processPayment(*this, std::move(payment)));
}
Task<bool> CartNotifier::sendPendingComandas() { return alive(checkout_->sendPendingComandas(*this)); }
bool CartNotifier::hasPendingComandas() const noexcept { return checkout_->hasPendingComandas(); }
bool CartNotifier::paymentInProgress() const noexcept { return checkout_->inProgress(); }

// ---- Building -------------------------------------------------------------------

void CartNotifier::scheduleRebuild() {
  // Makes every earlier request stale. Three changes in a row give generations 1, 2 and 3, and
  // only the task carrying 3 goes on to publish.
  const std::uint64_t generation = ++generation_;
  // Published only on the change to loading, so a burst of requests notifies once. The last cart
  // and error stay readable meanwhile.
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
  // Taken before the build suspends, because self may no longer exist when it resumes.
  const std::weak_ptr<bool> alive = self->alive_;
  try {
    built.emplace(co_await self->buildState());
  } catch (const OperationCancelled&) {
    throw;
  } catch (...) {
    // Kept for publishing below, where a failure passes the same staleness check as a success.
    error = std::current_exception();
  }
  // The alive flag has to be tested first: the short circuit keeps generation_ from being read
  // through a destroyed self. A newer request also drops this result, since its own task will
  // publish.
  if (!alive.lock() || generation != self->generation_) co_return;
  if (built) {
    self->setState(CartState{.cart = std::move(built), .isLoading = false, .error = nullptr});
  } else {
    // A failed build keeps the last cart next to the error, so the screen still has something to
    // show.
    self->setState(CartState{.cart = self->state().cart, .isLoading = false, .error = error});
  }
}

Task<CartStateViewModel> CartNotifier::buildState() {
  const std::optional<UserViewModel> user = ref_.read(authProvider);
  if (!user) co_return signedOutPlaceholder();
  // The flag is never cleared, so later builds, even after another sign-in on this same object, do
  // not add a second listener.
  if (!listeningToTaxes_) {
    // Only once someone is signed in: a signed-out build touches no repository.
    listeningToTaxes_ = true;
    std::weak_ptr<bool> alive = alive_;
    ref_.listen(activeTaxesProvider, [this, alive](const auto&) {
      if (alive.lock()) scheduleRebuild();
    });
  }
  auto building = builder_.build(user->id, activeCartTaxes(ref_.container()));
  co_return co_await std::move(building);
}

// ---- What the operations see -------------------------------------------------------

const std::optional<CartStateViewModel>& CartNotifier::shownCarts() const { return state().cart; }

// Leaves isLoading and the generation alone, so a build under way still counts and replaces this
// copy when it ends. An earlier error is cleared.
void CartNotifier::show(CartStateViewModel cart) {
  setState(CartState{.cart = std::move(cart), .isLoading = state().isLoading, .error = nullptr});
}

// Showing comes before scheduling because scheduleRebuild carries the current cart into the
// loading state, which must already be the new copy.
void CartNotifier::publishCart(CartStateViewModel cart) {
  show(std::move(cart));
  // A build under way may have read the rows before this operation wrote:
  // it is dropped, and a new one confirms the copy from the stored carts.
  scheduleRebuild();
}

// Work that the operations start in this scope is asked to stop together with the builds when the
// holder is destroyed.
AsyncScope& CartNotifier::operationScope() { return scope_; }

void CartNotifier::refuse(const Refusal& refusal) {
  ref_.read(notificationProvider.notifier())->notify(AppException::fromRefusal(refusal));
}

void CartNotifier::tell(std::string message) {
  ref_.read(notificationProvider.notifier())->notify(AppException::custom(std::move(message)));
}

void CartNotifier::tellFailure(std::exception_ptr error) {
  ref_.read(notificationProvider.notifier())->notifyCaught(std::move(error), std::nullopt);
}

// ---- Hooks ------------------------------------------------------------------------

void CartNotifier::clearAreaForCartItems(const std::string& areaId) {
  if (!state().cart) return;
  // Edits a copy and publishes it through setState, so the current state is never changed in
  // place. All open carts are searched, not just the active one.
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
  if (changed) show(std::move(next));
}

void CartNotifier::refreshProductInCart(const ProductViewModel& product) {
  if (!state().cart) return;
  CartStateViewModel next = *state().cart;
  bool changed = false;
  for (CartInstanceViewModel& instance : next.instances) {
    for (CartItemViewModel& item : instance.items) {
      // Comparing the whole product skips lines that are already up to date, so an unchanged
      // product causes no publication.
      if (item.product.id == product.id && item.product != product) {
        item.product = product;
        changed = true;
      }
    }
  }
  if (changed) show(std::move(next));
}

}  // namespace tarvex
