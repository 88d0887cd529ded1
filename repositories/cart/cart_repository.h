// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/streams/stream.h"
#include "data/daos/cart_dao.h"
#include "data/enums/send_strategy.h"
#include "data/models/cart_with_items.h"
#include "data/models/user_view_model.h"
#include "data/tables/cart_instances.h"

namespace tarvex {

/// The stored name of a user's first cart; screens show it through its
/// catalogue entry.
inline constexpr const char* kDefaultCartInstanceName = "Cliente 1";

/// The cart as the sales screen shows it, for the first hand-over that
/// carries the cart itself (its first line's).
struct ShownCart {
  std::string name{};
  std::string userId{};
  std::optional<std::string> discountType{};
  double discountValue = 0;
};

/// The ids of a cart made with its pre-sale.
struct NewCart {
  std::string id{};
  std::string preSaleId{};
};

/// The cart's own audit entry ("Nueva instancia: Mesa 2", "Carrito vaciado"):
/// on this device's own database it is written in the cart's write, for
/// `user` (none: no entry); a client writes none, as the server audits the
/// commands it accepts.
struct CartAuditEntry {
  std::string details{};
  std::optional<UserViewModel> user{};
};

/// A user's first cart and the id of its active pre-sale.
struct DefaultCart {
  CartInstance instance{};
  std::string preSaleId{};
};

/// @brief The open carts of the point of sale: each user's cart instances
/// (the tabs of the sales screen) and their lines.
///
/// A mutable line is one not yet sent to the kitchen (send strategy unset or
/// "notSent"); only such a line takes more units of its product. The instance
/// id comes first in every line operation because the remote form addresses
/// its commands to the instance. Writes to a line or instance that does not
/// exist change nothing and report nothing.
///
/// On this device's own database every write and its hand-over to the write
/// interceptor are one job (commitLocalWrite): a failed hand-over raises
/// HandOverFailed and writes nothing. A client's writes are the server's
/// commands.
///
/// The plain line writes leave stock to the caller. The "…Stock" writes move
/// the product's stock (and its recipe ingredients') together with the line,
/// as one write: they answer whether the units were there, and write nothing
/// when they were not.
class CartRepository {
 public:
  virtual ~CartRepository() = default;

  // ---- Lines ---------------------------------------------------------------

  /// Always a new line (never merged), without discount or send strategy; its id.
  virtual Task<std::string> addItem(std::string cartInstanceId, std::string productId, std::int64_t quantity) = 0;
  /// The newest mutable line of the product in the instance.
  virtual Task<std::optional<std::string>> findMutableItemId(std::string cartInstanceId, std::string productId) = 0;
  /// One more unit on the line.
  virtual Task<void> incrementItem(std::string cartInstanceId, std::string cartItemId) = 0;
  virtual Task<void> updateItemQuantity(std::string cartInstanceId, std::string cartItemId,
                                        std::int64_t quantity) = 0;
  virtual Task<void> removeItem(std::string cartInstanceId, std::string cartItemId) = 0;
  virtual Task<void> updateItemNotes(std::string cartInstanceId, std::string cartItemId,
                                     std::optional<std::string> notes) = 0;
  virtual Task<void> updateItemDiscount(std::string cartInstanceId, std::string cartItemId,
                                        std::optional<std::string> discountType, double discountValue) = 0;
  /// Sets the send strategy and the product the line waits for (none clears it).
  virtual Task<void> updateItemSendStrategy(std::string cartInstanceId, std::string cartItemId,
                                            std::optional<std::string> dependsOnProductId,
                                            SendStrategy sendStrategy) = 0;
  /// Deletes every line of the instance; the instance stays.
  virtual Task<void> clearCart(std::string cartInstanceId) = 0;
  /// Deletes every line and clears the discount and the customer; the
  /// instance keeps its name and pre-sale.
  virtual Task<void> emptyCart(std::string cartInstanceId, CartAuditEntry audit) = 0;

  // ---- Lines with their stock --------------------------------------------------

  /// Reserves the units and adds a new line holding them; its id, or none
  /// (nothing written) when the product or an ingredient lacks the stock.
  virtual Task<std::optional<std::string>> addItemReservingStock(std::string cartInstanceId, std::string productId,
                                                                 std::int64_t quantity) = 0;
  /// One unit of the product reserved and added to its newest mutable line in
  /// the instance, or to a new line under `newLineId` when it has none, as one
  /// write; the line's id, or none (nothing written) when the product or an
  /// ingredient lacks the stock. On this device's own database the cart is
  /// handed over with its first line (as `shown`); a failed hand-over raises
  /// HandOverFailed and writes nothing.
  virtual Task<std::optional<std::string>> addUnitReservingStock(std::string cartInstanceId, std::string productId,
                                                                 std::string newLineId, ShownCart shown) = 0;
  /// Reserves one more unit and adds it to the line.
  virtual Task<CartStockChange> incrementItemReservingStock(std::string cartInstanceId, std::string cartItemId) = 0;
  /// Sets the quantity, reserving the units the line gains or giving back those it loses.
  virtual Task<CartStockChange> updateItemQuantityMovingStock(std::string cartInstanceId, std::string cartItemId,
                                                              std::int64_t quantity) = 0;
  /// Gives the line's units back and deletes it.
  virtual Task<void> removeItemRestoringStock(std::string cartInstanceId, std::string cartItemId) = 0;

  // ---- Instances -------------------------------------------------------------

  /// An inactive instance without discount or customer; its id.
  virtual Task<std::string> createCartInstance(std::string name, std::string userId) = 0;
  /// An inactive instance without discount or customer and its active
  /// pre-sale. On this device's own database they are one write with the
  /// cart's hand-over.
  virtual Task<NewCart> createCartWithPreSale(std::string name, std::string userId, CartAuditEntry audit) = 0;
  /// The user's first instance (active ones first, then by name); when the
  /// user has none, a new active one named "Cliente 1", whatever `name` says.
  virtual Task<CartInstance> ensureDefaultCartInstance(std::string name, std::string userId) = 0;
  virtual Task<std::optional<CartInstance>> getCartInstanceById(std::string cartInstanceId) = 0;
  /// The user's instances with their lines; a line whose product is gone is left out.
  virtual Task<std::vector<CartInstanceWithItems>> getCartInstancesForUser(std::string userId) = 0;
  /// The same list at once and after every change of instances, lines or products.
  virtual Stream<std::vector<CartInstanceWithItems>> watchCartInstancesForUser(std::string userId) = 0;
  /// Replaces the stored instance with the given row, every column.
  virtual Task<void> updateCartInstance(CartInstance instance) = 0;
  /// None and none clear the customer.
  virtual Task<void> updateInstanceCustomer(std::string cartInstanceId, std::optional<std::string> customerId,
                                            std::optional<std::string> customerName) = 0;
  /// None and 0 clear the discount.
  virtual Task<void> updateInstanceDiscount(std::string cartInstanceId, std::optional<std::string> discountType,
                                            double discountValue) = 0;
  /// Deletes the instance and its lines.
  virtual Task<void> deleteCartInstance(std::string cartInstanceId) = 0;
  /// Deletes the instance and its lines, and makes `fallbackId` (when given)
  /// the active one.
  virtual Task<void> deleteCart(std::string cartInstanceId, std::optional<std::string> fallbackId,
                                CartAuditEntry audit) = 0;
  /// Makes `targetId` the active instance and, when given and still stored,
  /// `leftId` inactive.
  virtual Task<void> setActiveCart(std::string targetId, std::optional<std::string> leftId) = 0;
  /// The customer (none clears it) with the discount it brings (none and 0 clear it).
  virtual Task<void> setCustomer(std::string cartInstanceId, std::optional<std::string> customerId,
                                 std::optional<std::string> customerName, std::optional<std::string> discountType,
                                 double discountValue) = 0;
  /// ensureDefaultCartInstance with the instance's active pre-sale (its
  /// newest one, else a new one); nothing is handed over: the first line
  /// carries the cart.
  virtual Task<DefaultCart> ensureDefaultCartWithPreSale(std::string userId) = 0;
};

}  // namespace tarvex
