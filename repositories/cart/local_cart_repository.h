// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "data/daos/cart_dao.h"
#include "network/sync/sync_interceptor.h"
#include "repositories/cart/cart_repository.h"

namespace tarvex {

/// @brief The carts on this device's own database (local and server mode).
///
/// The line operations find the line by its id and leave the instance id
/// aside. A line write hands over the line as stored (with no units when it
/// went), an instance write the change it made. The repository remembers
/// which carts a hand-over has carried: a cart made as the first one of its
/// user goes with its first line.
class LocalCartRepository final : public CartRepository {
 public:
  LocalCartRepository(std::shared_ptr<CartDao> dao, std::shared_ptr<SyncInterceptor> interceptor)
      : dao_(std::move(dao)), interceptor_(std::move(interceptor)) {}

  Task<std::string> addItem(std::string cartInstanceId, std::string productId, std::int64_t quantity) override;
  Task<std::optional<std::string>> findMutableItemId(std::string cartInstanceId, std::string productId) override;
  Task<void> incrementItem(std::string cartInstanceId, std::string cartItemId) override;
  Task<void> updateItemQuantity(std::string cartInstanceId, std::string cartItemId, std::int64_t quantity) override;
  Task<void> removeItem(std::string cartInstanceId, std::string cartItemId) override;
  Task<void> updateItemNotes(std::string cartInstanceId, std::string cartItemId,
                             std::optional<std::string> notes) override;
  Task<void> updateItemDiscount(std::string cartInstanceId, std::string cartItemId,
                                std::optional<std::string> discountType, double discountValue) override;
  Task<void> updateItemSendStrategy(std::string cartInstanceId, std::string cartItemId,
                                    std::optional<std::string> dependsOnProductId,
                                    SendStrategy sendStrategy) override;
  Task<void> clearCart(std::string cartInstanceId) override;
  Task<void> emptyCart(std::string cartInstanceId, CartAuditEntry audit) override;

  Task<std::optional<std::string>> addItemReservingStock(std::string cartInstanceId, std::string productId,
                                                         std::int64_t quantity) override;
  Task<std::optional<std::string>> addUnitReservingStock(std::string cartInstanceId, std::string productId,
                                                         std::string newLineId, ShownCart shown) override;
  Task<CartStockChange> incrementItemReservingStock(std::string cartInstanceId, std::string cartItemId) override;
  Task<CartStockChange> updateItemQuantityMovingStock(std::string cartInstanceId, std::string cartItemId,
                                                      std::int64_t quantity) override;
  Task<void> removeItemRestoringStock(std::string cartInstanceId, std::string cartItemId) override;

  Task<std::string> createCartInstance(std::string name, std::string userId) override;
  Task<NewCart> createCartWithPreSale(std::string name, std::string userId, CartAuditEntry audit) override;
  Task<CartInstance> ensureDefaultCartInstance(std::string name, std::string userId) override;
  Task<std::optional<CartInstance>> getCartInstanceById(std::string cartInstanceId) override;
  Task<std::vector<CartInstanceWithItems>> getCartInstancesForUser(std::string userId) override;
  Stream<std::vector<CartInstanceWithItems>> watchCartInstancesForUser(std::string userId) override;
  Task<void> updateCartInstance(CartInstance instance) override;
  Task<void> updateInstanceCustomer(std::string cartInstanceId, std::optional<std::string> customerId,
                                    std::optional<std::string> customerName) override;
  Task<void> updateInstanceDiscount(std::string cartInstanceId, std::optional<std::string> discountType,
                                    double discountValue) override;
  Task<void> deleteCartInstance(std::string cartInstanceId) override;
  Task<void> deleteCart(std::string cartInstanceId, std::optional<std::string> fallbackId,
                        CartAuditEntry audit) override;
  Task<void> setActiveCart(std::string targetId, std::optional<std::string> leftId) override;
  Task<void> setCustomer(std::string cartInstanceId, std::optional<std::string> customerId,
                         std::optional<std::string> customerName, std::optional<std::string> discountType,
                         double discountValue) override;
  Task<DefaultCart> ensureDefaultCartWithPreSale(std::string userId) override;

 private:
  /// `write` and the hand-over of the line it leaves, as one job.
  Task<void> writeLine(std::string cartItemId, std::function<void(DatabaseSession&)> write, bool removes = false);
  /// `write`, which says what it stored, as one job.
  Task<void> writeInstance(std::function<StoredChanges(DatabaseSession&)> write, std::string what, TableSet writes);

  std::shared_ptr<CartDao> dao_;
  std::shared_ptr<SyncInterceptor> interceptor_;
  /// The carts a committed hand-over has carried (their first line's).
  std::shared_ptr<std::set<std::string>> handedOverCarts_ = std::make_shared<std::set<std::string>>();
};

}  // namespace tarvex
