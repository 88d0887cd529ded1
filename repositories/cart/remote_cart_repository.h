// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "data/session/row_stamps.h"
#include "network/client/remote_query_manager.h"
#include "network/providers/command_gateway.h"
#include "repositories/cart/cart_repository.h"
#include "repositories/pre_sales/pre_sale_repository.h"
#include "repositories/products/product_repository.h"

namespace tarvex {

/// @brief The carts as the sync server holds them (client mode).
///
/// Keeps nothing of its own: reads are the server's queries, writes its
/// commands, and the replica follows from the change events. The plain line
/// writes are custom "cart" actions addressed to the instance; the lines
/// with their stock are plain "cartItem" writes, which the server applies
/// together with the stock they gain or lose, in one transaction. A write the
/// server refuses raises its error text ("El servidor rechazó el comando"
/// without one); nothing is retried here (the gateway resends a command that
/// timed out, under its id).
class RemoteCartRepository final : public CartRepository {
 public:
  /// `products` reserves the unit of addUnitReservingStock (the server's
  /// stock commands); `preSales` makes a new cart's pre-sale; `stamps` gives
  /// the ids of the lines made here.
  RemoteCartRepository(std::shared_ptr<RemoteQueryManager> queries, std::shared_ptr<CommandGateway> gateway,
                       std::shared_ptr<ProductRepository> products, std::shared_ptr<PreSaleRepository> preSales,
                       RowStamps stamps)
      : queries_(std::move(queries)), gateway_(std::move(gateway)), products_(std::move(products)),
        preSales_(std::move(preSales)), stamps_(std::move(stamps)) {}

  /// The line id is made here, so the caller can address the line at once.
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

  /// None when the server finds the product or an ingredient short (or the
  /// product gone); any other failure raises.
  Task<std::optional<std::string>> addItemReservingStock(std::string cartInstanceId, std::string productId,
                                                         std::int64_t quantity) override;
  /// The line is read from the server's listing of its cart first: noLine when
  /// it is not there (a line whose product is gone is not listed).
  /// The unit reserved by a stock command, then the line's own command; a
  /// line command that fails gives the unit back first.
  Task<std::optional<std::string>> addUnitReservingStock(std::string cartInstanceId, std::string productId,
                                                         std::string newLineId, ShownCart shown) override;
  Task<CartStockChange> incrementItemReservingStock(std::string cartInstanceId, std::string cartItemId) override;
  Task<CartStockChange> updateItemQuantityMovingStock(std::string cartInstanceId, std::string cartItemId,
                                                      std::int64_t quantity) override;
  Task<void> removeItemRestoringStock(std::string cartInstanceId, std::string cartItemId) override;

  /// @throw the result's error, or "createCartInstance failed" when it names no instance.
  Task<std::string> createCartInstance(std::string name, std::string userId) override;
  /// Always asks for "Cliente 1".
  /// @throw the result's error, "ensureDefaultCartInstance failed", or
  /// "ensureDefaultCartInstance: response invalid" when the answer holds no instance.
  Task<NewCart> createCartWithPreSale(std::string name, std::string userId, CartAuditEntry audit) override;
  Task<CartInstance> ensureDefaultCartInstance(std::string name, std::string userId) override;
  Task<std::optional<CartInstance>> getCartInstanceById(std::string cartInstanceId) override;
  Task<std::vector<CartInstanceWithItems>> getCartInstancesForUser(std::string userId) override;
  Stream<std::vector<CartInstanceWithItems>> watchCartInstancesForUser(std::string userId) override;
  Task<void> updateCartInstance(CartInstance instance) override;
  /// Neither given: an empty data object, which clears the customer.
  Task<void> updateInstanceCustomer(std::string cartInstanceId, std::optional<std::string> customerId,
                                    std::optional<std::string> customerName) override;
  Task<void> updateInstanceDiscount(std::string cartInstanceId, std::optional<std::string> discountType,
                                    double discountValue) override;
  /// The server gives the lines' units back with them.
  Task<void> deleteCartInstance(std::string cartInstanceId) override;
  Task<void> deleteCart(std::string cartInstanceId, std::optional<std::string> fallbackId,
                        CartAuditEntry audit) override;
  Task<void> setActiveCart(std::string targetId, std::optional<std::string> leftId) override;
  Task<void> setCustomer(std::string cartInstanceId, std::optional<std::string> customerId,
                         std::optional<std::string> customerName, std::optional<std::string> discountType,
                         double discountValue) override;
  Task<DefaultCart> ensureDefaultCartWithPreSale(std::string userId) override;

 private:
  Task<void> sendLineAction(std::string action, std::string cartInstanceId, std::optional<Json> data);
  /// A repository over the same connection that a coroutine of several
  /// commands can hold while this one is replaced.
  std::shared_ptr<CartRepository> held() const;

  std::shared_ptr<RemoteQueryManager> queries_;
  std::shared_ptr<CommandGateway> gateway_;
  std::shared_ptr<ProductRepository> products_;
  std::shared_ptr<PreSaleRepository> preSales_;
  RowStamps stamps_;
};

}  // namespace tarvex
