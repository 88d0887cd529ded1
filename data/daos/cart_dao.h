// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/streams/stream.h"
#include "data/daos/dao.h"
#include "data/enums/send_strategy.h"
#include "data/models/cart_with_items.h"
#include "data/tables/cart_instances.h"
#include "data/tables/cart_items.h"

namespace tarvex {

class DatabaseSession;

/// How a cart line write that moves stock went; nothing is written unless applied.
enum class CartStockChange {
  applied,
  noStock,  ///< the product or one of its recipe ingredients lacks the units, or the product is gone
  noLine,   ///< no line has that id
};

/// @brief The open carts of the sales screen: instances and their lines. Reached as `AppDatabase::cartDao()`.
///
/// A mutable line is one not yet sent to the kitchen (send strategy null or
/// "notSent"); only those grow when the same product is added again. The
/// "newest" line of a product is the one inserted last (highest row id).
///
/// Only the "with their stock" operations change stock; the others leave
/// reserving and giving back units to the caller. Missing instances or
/// lines are no error: the operation writes nothing. Quantities are stored as
/// given (zero and negative included). Constraint errors (an unknown
/// instance, user or product, a line id already used) pass through and the
/// operation leaves nothing. Each operation is one job on the database
/// worker; those that change lines run as one transaction, a savepoint inside
/// an open one.
class CartDao : public Dao {
 public:
  using Dao::Dao;

  // ---- Instances ---------------------------------------------------------

  /// Inserts an inactive instance without discount or customer; its new id.
  Task<std::string> createCartInstance(std::string userId, std::string name);
  /// The user's first instance (active ones first, then by name), as stored;
  /// when the user has none, a new active one with `name`.
  Task<CartInstance> ensureDefaultCartInstance(std::string userId, std::string name);
  Task<std::optional<CartInstance>> getCartInstanceById(std::string id);
  static std::optional<CartInstance> getCartInstanceByIdOn(DatabaseSession& session, const std::string& id);
  /// Writes every column of the row with the instance's id; true when a row changed.
  Task<bool> updateCartInstance(CartInstance instance);
  /// updateCartInstance's worker-side step; notes "cart_instances".
  static bool updateCartInstanceOn(DatabaseSession& session, const CartInstance& instance);
  /// Sets the discount; (null, 0.0) clears it.
  Task<void> updateCartInstanceDiscount(std::string id, std::optional<std::string> discountType,
                                        double discountValue);
  /// updateCartInstanceDiscount's worker-side step; callers announce "cart_instances".
  static void updateCartInstanceDiscountOn(DatabaseSession& session, const std::string& id,
                                           const std::optional<std::string>& discountType, double discountValue);
  Task<void> updateCartInstanceCustomer(std::string id, std::optional<std::string> customerId,
                                        std::optional<std::string> customerName);
  /// Deletes the instance and, by cascade, its lines.
  Task<void> deleteCartInstance(std::string id);
  /// deleteCartInstance's worker-side step; notes "cart_instances" and "cart_items".
  static void deleteCartInstanceOn(DatabaseSession& session, const std::string& id);

  // ---- Lines by id ---------------------------------------------------------

  /// Always a new line (never merged), without discount, send strategy or
  /// notes; its id: `id` when given, else a new one.
  Task<std::string> insertItemToCart(std::string cartInstanceId, std::string productId, std::int64_t quantity,
                                     std::optional<std::string> id = std::nullopt);
  /// Adds `quantity` to the line's quantity.
  Task<void> incrementItemQuantity(std::string cartItemId, std::int64_t quantity);
  Task<void> updateItemQuantityById(std::string cartItemId, std::int64_t quantity);
  Task<void> updateItemNotesById(std::string cartItemId, std::optional<std::string> notes);
  Task<void> updateItemDiscountById(std::string cartItemId, std::optional<std::string> discountType,
                                    double discountValue);
  /// Sets the send strategy and the product the line waits for, together.
  Task<void> updateItemSendStrategyById(std::string cartItemId, std::optional<std::string> dependsOnProductId,
                                        std::optional<SendStrategy> sendStrategy);
  Task<void> deleteItemById(std::string cartItemId);
  /// Deletes every line of the instance; the instance stays.
  Task<void> clearCart(std::string cartInstanceId);
  /// clearCart's worker-side step; callers announce "cart_items".
  static void clearCartOn(DatabaseSession& session, const std::string& cartInstanceId);

  // ---- Lines by product (for commands that name no line) --------------------
  // Except addItemToCart, each acts on the product's newest line in the
  // instance whatever its send strategy, and does nothing without one.

  /// Adds the quantity to the newest mutable line of the product, or inserts a
  /// new line when there is none; a line already sent never grows.
  Task<void> addItemToCart(std::string cartInstanceId, std::string productId, std::int64_t quantity);
  Task<void> updateCartItemQuantity(std::string cartInstanceId, std::string productId, std::int64_t quantity);
  /// Lowers the quantity by 1, or deletes the line when it holds 1 or less.
  Task<void> removeItemFromCart(std::string cartInstanceId, std::string productId);
  Task<void> updateCartItemNotes(std::string cartInstanceId, std::string productId,
                                 std::optional<std::string> notes);
  Task<void> updateCartItemDiscount(std::string cartInstanceId, std::string productId,
                                    std::optional<std::string> discountType, double discountValue);
  Task<void> updateCartItemSendStrategy(std::string cartInstanceId, std::string productId,
                                        std::optional<std::string> dependsOnProductId,
                                        std::optional<SendStrategy> sendStrategy);

  // ---- Lines with their stock ------------------------------------------------
  // Each is one transaction holding the line write and the stock it moves
  // (recipe ingredients included, as ProductsDao::reserveStock and
  // restoreStock): no unit stays reserved for a line that was not written.

  /// Reserves `quantity` units of the product and inserts a new line holding
  /// them (as insertItemToCart); its id, or none, with nothing written, when
  /// the product or an ingredient lacks stock or does not exist.
  Task<std::optional<std::string>> addItemReservingStock(std::string cartInstanceId, std::string productId,
                                                         std::int64_t quantity);
  /// One unit of the product reserved and added to its newest mutable line
  /// in the instance, or to a new line under `newLineId` when it has none,
  /// worker-side; the line as stored, or none (nothing written) when the
  /// product or an ingredient lacks stock or does not exist. Notes
  /// "cart_items", "products" and "ingredients".
  static std::optional<CartItem> addUnitReservingStockOn(DatabaseSession& session, const std::string& cartInstanceId,
                                                         const std::string& productId, const std::string& newLineId);
  /// Reserves `quantity` more units of the line's product and adds them to the line.
  Task<CartStockChange> incrementItemReservingStock(std::string cartItemId, std::int64_t quantity);
  /// Sets the line's quantity, reserving the units it gains or giving back
  /// those it loses.
  Task<CartStockChange> updateItemQuantityMovingStock(std::string cartItemId, std::int64_t quantity);
  /// Gives the line's units back and deletes it; a missing line does nothing.
  Task<void> deleteItemRestoringStock(std::string cartItemId);
  /// deleteItemRestoringStock's worker-side step; callers announce "cart_items",
  /// "products" and "ingredients".
  static void deleteItemRestoringStockOn(DatabaseSession& session, const std::string& cartItemId);
  /// Gives back the units every line of the instance holds and deletes the
  /// lines, worker-side (the instance stays); callers announce as above.
  static void clearCartRestoringStockOn(DatabaseSession& session, const std::string& cartInstanceId);

  // ---- Reads ---------------------------------------------------------------

  /// The newest line of the product in the instance not yet sent to the kitchen.
  Task<std::optional<CartItem>> findMutableItemForProduct(std::string cartInstanceId, std::string productId);
  static std::optional<CartItem> findMutableItemForProductOn(DatabaseSession& session,
                                                             const std::string& cartInstanceId,
                                                             const std::string& productId);
  /// The instance's lines with their products, in the order they were added;
  /// a line whose product row is gone is left out (the line stays stored).
  Task<std::vector<CartItemWithProduct>> getCartItemsWithProduct(std::string cartInstanceId);
  static std::vector<CartItemWithProduct> getCartItemsWithProductOn(DatabaseSession& session,
                                                                   const std::string& cartInstanceId);
  /// The user's instances in the order they were created, each with its lines
  /// as getCartItemsWithProduct gives them.
  Task<std::vector<CartInstanceWithItems>> getCartInstancesForUser(std::string userId);
  /// getCartInstancesForUser on the worker: two statements, outside any transaction unless the caller holds one.
  static std::vector<CartInstanceWithItems> getCartInstancesForUserOn(DatabaseSession& session,
                                                                      const std::string& userId);
  /// getCartInstancesForUser at once and after every committed write to cart
  /// instances, cart lines or products. Each listener has its own query; the
  /// writes that arrive while a load runs cause exactly one more load. A
  /// failed load goes to the uncaught-error handler, not to the listener, and
  /// the next write loads again.
  Stream<std::vector<CartInstanceWithItems>> watchCartInstancesForUser(std::string userId);

  // ---- Worker-side forms, for a job that edits a cart among other writes ----
  // Each runs inside the job's transaction and notes the tables it writes.

  /// Where a line write lands: the line with `cartItemId` when given, else the
  /// newest line of the product in the instance, whatever its send strategy.
  struct LineAddress {
    std::optional<std::string> cartItemId{};
    std::string cartInstanceId{};
    std::string productId{};
  };
  /// Under `id` when given, else under a new one; the id.
  static std::string createCartInstanceOn(DatabaseSession& session, const std::string& userId,
                                          const std::string& name,
                                          const std::optional<std::string>& id = std::nullopt);
  static CartInstance ensureDefaultCartInstanceOn(DatabaseSession& session, const std::string& userId,
                                                  const std::string& name);
  static void updateCartInstanceCustomerOn(DatabaseSession& session, const std::string& id,
                                           const std::optional<std::string>& customerId,
                                           const std::optional<std::string>& customerName);
  static std::string insertItemToCartOn(DatabaseSession& session, const std::string& cartInstanceId,
                                        const std::string& productId, std::int64_t quantity,
                                        const std::optional<std::string>& id = std::nullopt);
  static void addItemToCartOn(DatabaseSession& session, const std::string& cartInstanceId,
                              const std::string& productId, std::int64_t quantity);
  static void incrementItemQuantityOn(DatabaseSession& session, const std::string& cartItemId, std::int64_t quantity);
  /// Writes the given columns (checked first) to the addressed line; no line, no write.
  static void updateLineOn(DatabaseSession& session, const LineAddress& line, const CartItemsCompanion& values);
  /// By id, deletes the line; by product, as removeItemFromCart.
  static void removeLineOn(DatabaseSession& session, const LineAddress& line);

 private:
  /// The newest line of the product in the instance, any send strategy. Worker only.
  static std::optional<CartItem> findLegacyItemForProduct(DatabaseSession& session, const std::string& cartInstanceId,
                                                          const std::string& productId);
  /// Finds on the worker the id of the line a write is for; none: no line.
  using LineFinder = std::function<std::optional<std::string>(DatabaseSession&)>;
  static LineFinder lineById(std::string cartItemId);
  static LineFinder newestLineOfProduct(std::string cartInstanceId, std::string productId);
  /// Writes the given columns (checked first) to the line found, in one transaction.
  Task<void> updateLineColumns(LineFinder findLine, CartItemsCompanion values);
};

}  // namespace tarvex
