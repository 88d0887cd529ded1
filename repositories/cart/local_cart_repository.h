// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "data/daos/cart_dao.h"
#include "repositories/cart/cart_repository.h"

namespace tarvex {

/// @brief The carts on this device's own database (local and server mode).
///
/// Hands nothing to the write interceptor: the cart's state holder reports
/// cart changes itself. The line operations find the line by its id and
/// leave the instance id aside.
class LocalCartRepository final : public CartRepository {
 public:
  explicit LocalCartRepository(std::shared_ptr<CartDao> dao) : dao_(std::move(dao)) {}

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

  Task<std::optional<std::string>> addItemReservingStock(std::string cartInstanceId, std::string productId,
                                                         std::int64_t quantity) override;
  Task<CartStockChange> incrementItemReservingStock(std::string cartInstanceId, std::string cartItemId) override;
  Task<CartStockChange> updateItemQuantityMovingStock(std::string cartInstanceId, std::string cartItemId,
                                                      std::int64_t quantity) override;
  Task<void> removeItemRestoringStock(std::string cartInstanceId, std::string cartItemId) override;

  Task<std::string> createCartInstance(std::string name, std::string userId) override;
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

 private:
  std::shared_ptr<CartDao> dao_;
};

}  // namespace tarvex
