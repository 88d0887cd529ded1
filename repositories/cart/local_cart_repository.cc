// SPDX-License-Identifier: MIT
#include "repositories/cart/local_cart_repository.h"

#include <utility>

namespace tarvex {
namespace {

Task<std::optional<std::string>> idOf(Task<std::optional<CartItem>> line) {
  std::optional<CartItem> found = co_await std::move(line);
  if (!found) co_return std::nullopt;
  co_return found->id;
}

Task<void> done(Task<bool> write) { co_await std::move(write); }

}  // namespace

Task<std::string> LocalCartRepository::addItem(std::string cartInstanceId, std::string productId,
                                               std::int64_t quantity) {
  return dao_->insertItemToCart(std::move(cartInstanceId), std::move(productId), quantity);
}

Task<std::optional<std::string>> LocalCartRepository::findMutableItemId(std::string cartInstanceId,
                                                                        std::string productId) {
  return idOf(dao_->findMutableItemForProduct(std::move(cartInstanceId), std::move(productId)));
}

Task<void> LocalCartRepository::incrementItem(std::string, std::string cartItemId) {
  return dao_->incrementItemQuantity(std::move(cartItemId), 1);
}

Task<void> LocalCartRepository::updateItemQuantity(std::string, std::string cartItemId, std::int64_t quantity) {
  return dao_->updateItemQuantityById(std::move(cartItemId), quantity);
}

Task<void> LocalCartRepository::removeItem(std::string, std::string cartItemId) {
  return dao_->deleteItemById(std::move(cartItemId));
}

Task<void> LocalCartRepository::updateItemNotes(std::string, std::string cartItemId,
                                                std::optional<std::string> notes) {
  return dao_->updateItemNotesById(std::move(cartItemId), std::move(notes));
}

Task<void> LocalCartRepository::updateItemDiscount(std::string, std::string cartItemId,
                                                   std::optional<std::string> discountType, double discountValue) {
  return dao_->updateItemDiscountById(std::move(cartItemId), std::move(discountType), discountValue);
}

Task<void> LocalCartRepository::updateItemSendStrategy(std::string, std::string cartItemId,
                                                       std::optional<std::string> dependsOnProductId,
                                                       SendStrategy sendStrategy) {
  return dao_->updateItemSendStrategyById(std::move(cartItemId), std::move(dependsOnProductId), sendStrategy);
}

Task<void> LocalCartRepository::clearCart(std::string cartInstanceId) {
  return dao_->clearCart(std::move(cartInstanceId));
}

Task<std::optional<std::string>> LocalCartRepository::addItemReservingStock(std::string cartInstanceId,
                                                                            std::string productId,
                                                                            std::int64_t quantity) {
  return dao_->addItemReservingStock(std::move(cartInstanceId), std::move(productId), quantity);
}

Task<CartStockChange> LocalCartRepository::incrementItemReservingStock(std::string, std::string cartItemId) {
  return dao_->incrementItemReservingStock(std::move(cartItemId), 1);
}

Task<CartStockChange> LocalCartRepository::updateItemQuantityMovingStock(std::string, std::string cartItemId,
                                                                         std::int64_t quantity) {
  return dao_->updateItemQuantityMovingStock(std::move(cartItemId), quantity);
}

Task<void> LocalCartRepository::removeItemRestoringStock(std::string, std::string cartItemId) {
  return dao_->deleteItemRestoringStock(std::move(cartItemId));
}

Task<std::string> LocalCartRepository::createCartInstance(std::string name, std::string userId) {
  return dao_->createCartInstance(std::move(userId), std::move(name));
}

Task<CartInstance> LocalCartRepository::ensureDefaultCartInstance(std::string, std::string userId) {
  return dao_->ensureDefaultCartInstance(std::move(userId), kDefaultCartInstanceName);
}

Task<std::optional<CartInstance>> LocalCartRepository::getCartInstanceById(std::string cartInstanceId) {
  return dao_->getCartInstanceById(std::move(cartInstanceId));
}

Task<std::vector<CartInstanceWithItems>> LocalCartRepository::getCartInstancesForUser(std::string userId) {
  return dao_->getCartInstancesForUser(std::move(userId));
}

Stream<std::vector<CartInstanceWithItems>> LocalCartRepository::watchCartInstancesForUser(std::string userId) {
  return dao_->watchCartInstancesForUser(std::move(userId));
}

Task<void> LocalCartRepository::updateCartInstance(CartInstance instance) {
  return done(dao_->updateCartInstance(std::move(instance)));
}

Task<void> LocalCartRepository::updateInstanceCustomer(std::string cartInstanceId,
                                                       std::optional<std::string> customerId,
                                                       std::optional<std::string> customerName) {
  return dao_->updateCartInstanceCustomer(std::move(cartInstanceId), std::move(customerId), std::move(customerName));
}

Task<void> LocalCartRepository::updateInstanceDiscount(std::string cartInstanceId,
                                                       std::optional<std::string> discountType,
                                                       double discountValue) {
  return dao_->updateCartInstanceDiscount(std::move(cartInstanceId), std::move(discountType), discountValue);
}

Task<void> LocalCartRepository::deleteCartInstance(std::string cartInstanceId) {
  return dao_->deleteCartInstance(std::move(cartInstanceId));
}

}  // namespace tarvex
