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
#include "data/tables/cart_instances.h"

namespace tarvex {

/// The stored name of a user's first cart; screens show it through its
/// catalogue entry.
inline constexpr const char* kDefaultCartInstanceName = "Cliente 1";

/// @brief The open carts of the point of sale: each user's cart instances
/// (the tabs of the sales screen) and their lines.
///
/// A mutable line is one not yet sent to the kitchen (send strategy unset or
/// "notSent"); only such a line takes more units of its product. The instance
/// id comes first in every line operation because the remote form addresses
/// its commands to the instance. Writes to a line or instance that does not
/// exist change nothing and report nothing.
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

  // ---- Lines with their stock --------------------------------------------------

  /// Reserves the units and adds a new line holding them; its id, or none
  /// (nothing written) when the product or an ingredient lacks the stock.
  virtual Task<std::optional<std::string>> addItemReservingStock(std::string cartInstanceId, std::string productId,
                                                                 std::int64_t quantity) = 0;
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
};

}  // namespace tarvex
