// SPDX-License-Identifier: MIT
#include "presentation/pos/cart_view_builder.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "core/async/cancellation.h"
#include "core/async/spawn.h"
#include "core/providers/provider_container.h"
#include "presentation/pos/cart_providers.h"
#include "repositories/cart/cart_repository_provider.h"
#include "repositories/pre_sales/pre_sale_repository_provider.h"

namespace tarvex {
namespace {

// Builds the sales screen's cart state from stored rows: build reads the carts, gets each one's
// pre-sale through preSaleForInstance and converts its lines, or falls back to defaultInstanceFor
// when nothing is stored. Both helpers start their work as shared tasks in the holder's scope, so
// builds that overlap wait for one task instead of creating a cart or pre-sale twice. Settled
// tasks are dropped, while the default cart is remembered until it shows up among the stored rows.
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

Task<CartStateViewModel> CartViewBuilder::build(std::string userId, std::vector<Tax> taxes) {
  std::shared_ptr<CartRepository> cartRepository = ref_.read(cartRepositoryProvider);
  ref_.read(preSaleRepositoryProvider);  // fails here, not halfway, when the mode's repositories cannot be made

  // The watch tells that the carts changed; the rows are read afresh, after
  // every write already made, so a build never brings back lines that an
  // operation has just changed (the watch's last value may be older).
  const AsyncValue<std::vector<CartInstanceWithItems>> watched = ref_.read(cartInstancesStreamProvider);
  // A failed watch fails the build before any row is read.
  if (watched.hasError()) std::rethrow_exception(watched.error());
  std::vector<CartInstanceWithItems> rows = co_await cartRepository->getCartInstancesForUser(userId);

  if (rows.empty()) {
    auto made = defaultInstanceFor(userId, taxes);
    CartInstanceViewModel instance = co_await std::move(made);
    co_return CartStateViewModel{.instances = {std::move(instance)}, .activeInstanceIndex = 0};
  }

  // Once the store lists the default cart, the remembered copy has done its work. Kept longer, it
  // would be handed out again if the carts were later all removed, instead of a new one being
  // made.
  if (defaultInstanceUserId_ == userId && defaultInstance_ &&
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
  // The index is sought in the built list, not in the rows, because skipped carts shift positions:
  // with rows A (no pre-sale), B and C (active), C gets index 1. Without an active cart it is 0,
  // also when the list is empty.
  const auto active = std::find_if(built.instances.begin(), built.instances.end(),
                                   [](const CartInstanceViewModel& instance) { return instance.isActive; });
  built.activeInstanceIndex = active == built.instances.end() ? 0 : active - built.instances.begin();
  co_return built;
}

// Answers from the remembered cart when it belongs to this user, otherwise joins the creation
// under way or starts one.
Task<CartInstanceViewModel> CartViewBuilder::defaultInstanceFor(std::string userId, std::vector<Tax> taxes) {
  if (defaultInstanceUserId_ == userId && defaultInstance_) co_return *defaultInstance_;
  if (!pendingDefault_) {
    pendingDefault_ = SharedTask<CartInstanceViewModel>::start(
        scope_, createDefault(ref_.read(cartRepositoryProvider), userId, taxes));
  }
  // A copy, because another waiter may reset the member while this build is suspended.
  SharedTask<CartInstanceViewModel> pending = *pendingDefault_;
  std::optional<CartInstanceViewModel> made;
  std::exception_ptr error;
  try {
    made.emplace(co_await pending.result());
  } catch (...) {
    // Held back rather than thrown on, so that the settled task is cleared first and the next
    // build tries again instead of meeting the same failure.
    error = std::current_exception();
  }
  // Another waiter may have cleared the task already, or a newer one may be running; only a
  // settled one is removed.
  if (pendingDefault_ && pendingDefault_->isSettled()) pendingDefault_.reset();
  if (error) std::rethrow_exception(error);
  defaultInstance_ = *made;
  defaultInstanceUserId_ = userId;
  co_return std::move(*made);
}

// The repository and the other arguments come by value, so the coroutine owns what it uses and
// needs nothing of the builder. Lines, customer and discount keep their defaults.
Task<CartInstanceViewModel> CartViewBuilder::createDefault(std::shared_ptr<CartRepository> carts, std::string userId,
                                                        std::vector<Tax> taxes) {
  auto ensuring = carts->ensureDefaultCartWithPreSale(std::move(userId));
  DefaultCart made = co_await std::move(ensuring);
  co_return CartInstanceViewModel{.id = made.instance.id,
                                  .name = made.instance.name,
                                  .isActive = made.instance.isActive,
                                  .preSaleId = std::move(made.preSaleId),
                                  .activeTaxes = std::move(taxes)};
}

// Keeps one look-up per cart id. Two builds looking separately could both find no pre-sale and
// both create one.
Task<std::optional<PreSale>> CartViewBuilder::preSaleForInstance(std::string instanceId) {
  auto found = pendingPreSales_.find(instanceId);
  if (found == pendingPreSales_.end()) {
    found = pendingPreSales_
                .emplace(instanceId, SharedTask<std::optional<PreSale>>::start(
                                         scope_, lookUpPreSale(ref_.read(preSaleRepositoryProvider), instanceId)))
                .first;
  }
  // Copied out of the map, since another waiter may erase the entry during the wait and leave the
  // iterator invalid.
  SharedTask<std::optional<PreSale>> pending = found->second;
  // The outer optional tells whether a result arrived, the inner one whether the cart has a
  // pre-sale.
  std::optional<std::optional<PreSale>> result;
  std::exception_ptr error;
  // Taken before the wait and kept in the coroutine, so that afterwards it can tell whether the
  // builder still exists without touching any member.
  const std::weak_ptr<bool> alive = alive_;
  try {
    result.emplace(co_await pending.result());
  } catch (...) {
    error = std::current_exception();
  }
  // The look-up is shared and may settle after the holder has gone.
  if (!alive.lock()) throw OperationCancelled();
  // Searched anew, because the map may have changed during the wait.
  const auto settled = pendingPreSales_.find(instanceId);
  if (settled != pendingPreSales_.end() && settled->second.isSettled()) pendingPreSales_.erase(settled);
  if (error) std::rethrow_exception(error);
  co_return std::move(*result);
}

// Looks for an existing pre-sale before creating one, so repeated builds reuse it.
Task<std::optional<PreSale>> CartViewBuilder::lookUpPreSale(std::shared_ptr<PreSaleRepository> preSales,
                                                         std::string instanceId) {
  std::optional<PreSale> existing = co_await preSales->getByCartInstanceId(instanceId);
  if (existing) co_return existing;
  const std::string createdId = co_await preSales->createPreSale(instanceId);
  // A client's server may answer without an id: no pre-sale then.
  if (createdId.empty()) co_return std::nullopt;
  // Creation gives only an id, so the row is read back; it may still come back as none.
  co_return co_await preSales->getById(createdId);
}

}  // namespace tarvex
