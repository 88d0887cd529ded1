// SPDX-License-Identifier: MIT
#include "repositories/cart/local_cart_repository.h"

#include <utility>

#include "data/daos/audit_logs_dao.h"
#include "data/daos/pre_sales_dao.h"
#include "data/daos/products_dao.h"
#include "data/daos/whole_table_reads.h"
#include "repositories/frame/local_writes.h"
#include "network/providers/stored_rows.h"

namespace tarvex {
namespace {

// Takes the pending read by value, so the coroutine's frame owns it until it has finished. No line
// found gives no id.
Task<std::optional<std::string>> idOf(Task<std::optional<CartItem>> line) {
  std::optional<CartItem> found = co_await std::move(line);
  if (!found) co_return std::nullopt;
  co_return found->id;
}


// The form in which a line is handed over, shared by the single-line writes, the added unit and
// the emptied cart.
CartLineState lineStateOf(const CartItem& line) {
  return CartLineState{.cartInstanceId = line.cartInstanceId,
                       .id = line.id,
                       .productId = line.productId,
                       .quantity = line.quantity,
                       .discountType = line.discountType,
                       .discountValue = line.discountValue,
                       // A line stored without a strategy has not been sent.
                       .sendStrategy = line.sendStrategy.value_or(SendStrategy::notSent),
                       .dependsOnProductId = line.dependsOnProductId,
                       .notes = line.notes};
}

// What the job of an added unit passes to its hand-over step. Without a line the unit was refused,
// and the recipe stays empty.
struct AddedUnit {
  std::optional<CartItem> line;
  std::vector<ProductIngredient> recipe;
};

// The unit's stock, the cart when no journalled write has carried it yet, then the line.
StoredChanges storedAddedUnit(const std::optional<ShownCart>& cart, const CartItem& line,
                              const std::vector<ProductIngredient>& recipe) {
  StoredChanges stored = stored_rows::stockChange(line.productId, -1.0, recipe);
  if (cart) {
    // The cart goes ahead of the line, which refers to it by cartInstanceId.
    stored.push_back(stored_rows::newCart(line.cartInstanceId, cart->name, cart->userId, true, cart->discountType,
                                          cart->discountValue));
  }
  stored.push_back(stored_rows::cartLine(lineStateOf(line)));
  return stored;
}

const TableSet kCartLines{"cart_items"};
const TableSet kCartInstances{"cart_instances"};

// Each line with no units, then the cart without discount or customer.
StoredChanges storedEmptiedCart(const std::string& cartInstanceId, std::vector<CartItem> lines) {
  // The lines come by value because their quantity is overwritten below. An empty cart still
  // yields the cart's own change.
  StoredChanges stored;
  for (CartItem& line : lines) {
    line.quantity = 0;
    stored.push_back(stored_rows::cartLine(lineStateOf(line)));
  }
  // The two update flags mark the missing type and customer as cleared rather than left out.
  stored.push_back(stored_rows::changedCart(
      cartInstanceId, CartInstanceChange{.discountValue = 0.0, .updateDiscount = true, .updateCustomer = true}));
  return stored;
}

// The cart's `isActive` mark set, in the job of a write; false when the row is gone.
bool markCartActiveOn(DatabaseSession& session, const std::string& cartInstanceId, bool active) {
  // The whole row is read, changed in one field and written back, so both steps have to share the
  // job's session; otherwise a change made in between could be overwritten.
  std::optional<CartInstance> row = CartDao::getCartInstanceByIdOn(session, cartInstanceId);
  if (!row) return false;
  row->isActive = active;
  CartDao::updateCartInstanceOn(session, *row);
  return true;
}

// The cart's own audit entry, in the job of its write: the two commit together.
void logCartActionOn(DatabaseSession& session, const CartAuditEntry& audit, const std::string& cartInstanceId) {
  // Without a user no entry is written, and the cart's write goes on.
  if (!audit.user) return;
  AuditLogsDao::logOn(session, AuditAction::cartAction, "cart", cartInstanceId, audit.details, audit.user->id,
                      audit.user->name, audit.user->role, std::nullopt);
}

}  // namespace

// The common path of the single-line writes: `write` runs inside the job, the row is read back in
// the same session, and that stored row is what gets handed over. With `removes` there is no row
// to read afterwards, so the copy read beforehand travels instead.
Task<void> LocalCartRepository::writeLine(std::string cartItemId, std::function<void(DatabaseSession&)> write,
                                          bool removes) {
  // The copy in the coroutine's frame keeps the interceptor alive until the write has finished.
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  auto writing = commitLocalWrite<std::optional<CartItem>>(
      interceptor, dao_->attachedDatabase(),
      [cartItemId, write = std::move(write), removes](DatabaseSession& session) -> std::optional<CartItem> {
        // Read before `write` runs, since a removal leaves nothing to read later.
        std::optional<CartItem> before = rowByIdOn<CartItem>(session, cartItemsTableInfo(), cartItemId);
        write(session);
        if (!removes) return rowByIdOn<CartItem>(session, cartItemsTableInfo(), cartItemId);
        if (before) before->quantity = 0;  // a removed line travels with no units
        return before;
      },
      [](const std::optional<CartItem>& line) {
        // A line that was not found hands over nothing.
        return line ? StoredChanges{stored_rows::cartLine(lineStateOf(*line))} : StoredChanges{};
      },
      "Cart line", kCartLines);
  co_await std::move(writing);
}

// Here the job itself builds the changes to hand over, and the second function only passes them
// on. The list can therefore depend on what the job found, as in setActiveCart.
Task<void> LocalCartRepository::writeInstance(std::function<StoredChanges(DatabaseSession&)> write, std::string what,
                                              TableSet writes) {
  auto writing = commitLocalWrite<StoredChanges>(
      interceptor_, dao_->attachedDatabase(), std::move(write), [](const StoredChanges& stored) { return stored; },
      what, std::move(writes));
  co_await std::move(writing);
}

Task<std::string> LocalCartRepository::addItem(std::string cartInstanceId, std::string productId,
                                               std::int64_t quantity) {
  // The id is made before the job so that the insert, the read-back in writeLine and the caller
  // all use the same one. Only the line is handed over, with no stock change, unlike in
  // addUnitReservingStock.
  std::string lineId = dao_->attachedDatabase().stamps().newId();
  auto writing = writeLine(lineId, [cartInstanceId, productId, quantity, lineId](DatabaseSession& session) {
    CartDao::insertItemToCartOn(session, cartInstanceId, productId, quantity, lineId);
  });
  co_await std::move(writing);
  co_return lineId;
}

Task<std::optional<std::string>> LocalCartRepository::findMutableItemId(std::string cartInstanceId,
                                                                        std::string productId) {
  return idOf(dao_->findMutableItemForProduct(std::move(cartInstanceId), std::move(productId)));
}

// The unnamed first argument is unused here and in the line writes below: the line's id alone
// finds the row. The lambda captures by value because this function returns its task at once, and
// its parameters may be gone before the job runs.
Task<void> LocalCartRepository::incrementItem(std::string, std::string cartItemId) {
  return writeLine(cartItemId, [cartItemId](DatabaseSession& session) {
    CartDao::incrementItemQuantityOn(session, cartItemId, 1);
  });
}

// Passes on the new count itself, not a difference.
Task<void> LocalCartRepository::updateItemQuantity(std::string, std::string cartItemId, std::int64_t quantity) {
  return writeLine(cartItemId, [cartItemId, quantity](DatabaseSession& session) {
    CartDao::updateLineOn(session, {.cartItemId = cartItemId}, {.quantity = quantity});
  });
}

// The final `true` tells writeLine that the row will be gone. Without it the read-back would find
// nothing and the removal would not be handed over.
Task<void> LocalCartRepository::removeItem(std::string, std::string cartItemId) {
  return writeLine(
      cartItemId, [cartItemId](DatabaseSession& session) { CartDao::removeLineOn(session, {.cartItemId = cartItemId}); },
      true);
}

Task<void> LocalCartRepository::updateItemNotes(std::string, std::string cartItemId,
                                                std::optional<std::string> notes) {
  return writeLine(cartItemId, [cartItemId, notes](DatabaseSession& session) {
    CartDao::updateLineOn(session, {.cartItemId = cartItemId}, {.notes = notes});
  });
}

// Type and value change in one update, so an amount of money is not read as a percentage, or the
// other way round, between two writes.
Task<void> LocalCartRepository::updateItemDiscount(std::string, std::string cartItemId,
                                                   std::optional<std::string> discountType, double discountValue) {
  return writeLine(cartItemId, [cartItemId, discountType, discountValue](DatabaseSession& session) {
    CartDao::updateLineOn(session, {.cartItemId = cartItemId},
                          {.discountType = discountType, .discountValue = discountValue});
  });
}

// The strategy and the product the line depends on are stored together, so neither is seen with
// the other's old value.
Task<void> LocalCartRepository::updateItemSendStrategy(std::string, std::string cartItemId,
                                                       std::optional<std::string> dependsOnProductId,
                                                       SendStrategy sendStrategy) {
  return writeLine(cartItemId, [cartItemId, dependsOnProductId, sendStrategy](DatabaseSession& session) {
    CartDao::updateLineOn(session, {.cartItemId = cartItemId},
                          {.sendStrategy = std::optional<SendStrategy>(sendStrategy),
                           .dependsOnProductId = dependsOnProductId});
  });
}

// Goes straight to the DAO with no audit entry or hand-over built here; emptyCart does both in one
// job.
Task<void> LocalCartRepository::clearCart(std::string cartInstanceId) {
  return dao_->clearCart(std::move(cartInstanceId));
}

// Lines, discount, customer and audit entry change in one job, so a failure cannot leave the cart
// half emptied. The cart's name and its pre-sale are not touched.
Task<void> LocalCartRepository::emptyCart(std::string cartInstanceId, CartAuditEntry audit) {
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  auto writing = commitLocalWrite<std::vector<CartItem>>(
      interceptor, dao_->attachedDatabase(),
      [cartInstanceId, audit = std::move(audit)](DatabaseSession& session) {
        std::vector<CartItem> lines;
        // The lines are collected before they are cleared: the hand-over sends each of them with
        // no units and could not name them afterwards.
        for (const CartItemWithProduct& line : CartDao::getCartItemsWithProductOn(session, cartInstanceId)) {
          lines.push_back(line.item);
        }
        CartDao::clearCartOn(session, cartInstanceId);
        CartDao::updateCartInstanceDiscountOn(session, cartInstanceId, std::nullopt, 0);
        CartDao::updateCartInstanceCustomerOn(session, cartInstanceId, std::nullopt, std::nullopt);
        logCartActionOn(session, audit, cartInstanceId);
        return lines;
      },
      [cartInstanceId](const std::vector<CartItem>& lines) { return storedEmptiedCart(cartInstanceId, lines); },
      "Cart clear", {"cart_items", "cart_instances"});
  co_await std::move(writing);
}

// Takes the unit's stock and writes the line in one job. The returned id belongs to the line that
// received the unit, which need not be newLineId: that one serves when a new line is started. A
// refused unit returns no id and hands over nothing.
Task<std::optional<std::string>> LocalCartRepository::addUnitReservingStock(std::string cartInstanceId,
                                                                            std::string productId,
                                                                            std::string newLineId, ShownCart shown) {
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  std::optional<ShownCart> cart;
  // The cart travels with a unit only while it is not yet known as handed over: the first unit of
  // such a cart carries stock, cart and line, the next one only stock and line.
  if (!handedOverCarts_->contains(cartInstanceId)) cart = std::move(shown);
  // Noted before the cart is moved into the hand-over function, so the check after the write does
  // not rely on a moved-from value.
  const bool carriesCart = cart.has_value();
  auto writing = commitLocalWrite<AddedUnit>(
      interceptor, dao_->attachedDatabase(),
      [cartInstanceId, productId, newLineId](DatabaseSession& session) {
        AddedUnit added{.line = CartDao::addUnitReservingStockOn(session, cartInstanceId, productId, newLineId),
                        .recipe = {}};
        // Read in the same session as the line, so the stock change handed over uses the recipe as
        // it stood in this job.
        if (added.line) added.recipe = ProductsDao::getIngredientsForProductOn(session, productId);
        return added;
      },
      [cart = std::move(cart)](const AddedUnit& added) {
        return added.line ? storedAddedUnit(cart, *added.line, added.recipe) : StoredChanges{};
      },
      "Cart line");
  const AddedUnit added = co_await std::move(writing);
  if (!added.line) co_return std::nullopt;
  // Reached only when the write went through and the unit was added. Marking the cart earlier
  // would make later units leave it out after a failure or a refusal, and their lines would travel
  // without their cart.
  if (carriesCart) handedOverCarts_->insert(cartInstanceId);
  co_return added.line->id;
}

Task<std::optional<std::string>> LocalCartRepository::addItemReservingStock(std::string cartInstanceId,
                                                                            std::string productId,
                                                                            std::int64_t quantity) {
  return dao_->addItemReservingStock(std::move(cartInstanceId), std::move(productId), quantity);
}

// One unit per call; the DAO's outcome goes back to the caller unchanged.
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

// The DAO takes the user before the name, the reverse of this method. Both are strings, so the
// compiler would not notice a swap.
Task<std::string> LocalCartRepository::createCartInstance(std::string name, std::string userId) {
  return dao_->createCartInstance(std::move(userId), std::move(name));
}

// Creates the cart, its pre-sale and the audit entry in one job, so a cart is not left without its
// pre-sale when a step fails.
Task<NewCart> LocalCartRepository::createCartWithPreSale(std::string name, std::string userId, CartAuditEntry audit) {
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  const RowStamps& stamps = dao_->attachedDatabase().stamps();
  // Both ids are made up front: the job, the hand-over and the caller share them, and nothing has
  // to be read back.
  const NewCart cart{.id = stamps.newId(), .preSaleId = stamps.newId()};
  auto writing = commitLocalWrite<bool>(
      interceptor, dao_->attachedDatabase(),
      [cart, name, userId, audit = std::move(audit)](DatabaseSession& session) {
        // The cart is created before the pre-sale, which refers to it by id.
        CartDao::createCartInstanceOn(session, userId, name, cart.id);
        PreSalesDao::createPreSaleOn(session, cart.id, {.id = cart.preSaleId});
        logCartActionOn(session, audit, cart.id);
        return true;
      },
      [cart, name, userId](const bool&) {
        return StoredChanges{stored_rows::newCart(cart.id, name, userId, false, std::nullopt, 0.0)};
      },
      "Cart instance create", {"cart_instances", "pre_sales"});
  co_await std::move(writing);
  // The cart has just been handed over, so its first unit need not carry it. This stands after the
  // await, so a write that throws leaves the cart unmarked.
  handedOverCarts_->insert(cart.id);
  co_return cart;
}

// The first argument is unused: the name is the fixed default one.
Task<CartInstance> LocalCartRepository::ensureDefaultCartInstance(std::string, std::string userId) {
  return dao_->ensureDefaultCartInstance(std::move(userId), kDefaultCartInstanceName);
}

// Finds or makes the user's default cart and its pre-sale in one job. The cart is not added to
// handedOverCarts_ here, so unless it is already in that set, the first unit added to it carries
// the cart along.
Task<DefaultCart> LocalCartRepository::ensureDefaultCartWithPreSale(std::string userId) {
  struct Ensured {
    DefaultCart made;
    // Set only when this call made the pre-sale; one that was already there is not handed over
    // again.
    std::optional<PreSale> newPreSale;
  };
  auto writing = commitLocalWrite<Ensured>(
      interceptor_, dao_->attachedDatabase(),
      [userId](DatabaseSession& session) {
        Ensured ensured{.made = {.instance = CartDao::ensureDefaultCartInstanceOn(session, userId, kDefaultCartInstanceName)},
                        .newPreSale = std::nullopt};
        DefaultCart& made = ensured.made;
        if (const std::optional<PreSale> preSale = PreSalesDao::getPreSaleByCartInstanceIdOn(session, made.instance.id)) {
          made.preSaleId = preSale->id;
        } else {
          made.preSaleId = PreSalesDao::createPreSaleOn(session, made.instance.id);
          // No table set is passed to commitLocalWrite below, so the job reports this table
          // itself, and only in the branch that writes it.
          session.noteWrites({"pre_sales"});
          // Read back so that the hand-over carries the pre-sale as stored, not just its id.
          ensured.newPreSale = PreSalesDao::selectPreSaleOn(session, made.preSaleId);
        }
        return ensured;
      },
      // A pre-sale the cart's rebuild made goes to the other terminals as any other.
      [](const Ensured& ensured) {
        return ensured.newPreSale ? StoredChanges{stored_rows::newPreSale(*ensured.newPreSale)} : StoredChanges{};
      },
      "Default cart");
  co_return (co_await std::move(writing)).made;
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
  // Awaited here rather than returned, so whatever the DAO's task yields is dropped.
  co_await dao_->updateCartInstance(std::move(instance));
}

Task<void> LocalCartRepository::updateInstanceCustomer(std::string cartInstanceId,
                                                       std::optional<std::string> customerId,
                                                       std::optional<std::string> customerName) {
  // A missing id means the customer is being removed. The flag then travels with the change,
  // because empty customer fields alone would not tell a removal from a change that leaves the
  // customer alone.
  const bool clears = !customerId;
  auto writing = writeInstance(
      [cartInstanceId, customerId, customerName, clears](DatabaseSession& session) {
        CartDao::updateCartInstanceCustomerOn(session, cartInstanceId, customerId, customerName);
        return StoredChanges{stored_rows::changedCart(cartInstanceId, CartInstanceChange{.selectedCustomerId = customerId,
                                                                                         .selectedCustomerName = customerName,
                                                                                         .updateCustomer = clears})};
      },
      "Cart customer", kCartInstances);
  co_await std::move(writing);
}

// The local row receives type and value the same way in both cases; only the change that travels
// has two forms, depending on whether a type is given.
Task<void> LocalCartRepository::updateInstanceDiscount(std::string cartInstanceId,
                                                       std::optional<std::string> discountType,
                                                       double discountValue) {
  // A discount cleared travels as such, so the receivers drop its type too.
  CartInstanceChange change = discountType
                                  ? CartInstanceChange{.discountType = discountType, .discountValue = discountValue}
                                  : CartInstanceChange{.discountValue = discountValue, .updateDiscount = true};
  auto writing = writeInstance(
      [cartInstanceId, discountType, discountValue, change](DatabaseSession& session) {
        CartDao::updateCartInstanceDiscountOn(session, cartInstanceId, discountType, discountValue);
        return StoredChanges{stored_rows::changedCart(cartInstanceId, change)};
      },
      "Cart discount", kCartInstances);
  co_await std::move(writing);
}

// Customer and discount are written in one job, so the cart is not stored with a new customer and
// the previous one's discount.
Task<void> LocalCartRepository::setCustomer(std::string cartInstanceId, std::optional<std::string> customerId,
                                            std::optional<std::string> customerName,
                                            std::optional<std::string> discountType, double discountValue) {
  // The discount travels whole, so a customer without one clears the type on
  // the receivers too.
  const bool clears = !customerId;
  // updateDiscount is set every time, while updateCustomer is set only when the customer is
  // removed. A customer without a default discount thus travels with no type and replaces, say, an
  // earlier 5 percent.
  CartInstanceChange change{.discountType = discountType,
                            .discountValue = discountValue,
                            .selectedCustomerId = customerId,
                            .selectedCustomerName = customerName,
                            .updateDiscount = true,
                            .updateCustomer = clears};
  auto writing = writeInstance(
      [cartInstanceId, customerId, customerName, discountType, discountValue, change](DatabaseSession& session) {
        CartDao::updateCartInstanceDiscountOn(session, cartInstanceId, discountType, discountValue);
        CartDao::updateCartInstanceCustomerOn(session, cartInstanceId, customerId, customerName);
        return StoredChanges{stored_rows::changedCart(cartInstanceId, change)};
      },
      "Cart customer", kCartInstances);
  co_await std::move(writing);
}

// Both marks change in one job, so no read between them finds two active carts or none. Without a
// leftId only the target is marked.
Task<void> LocalCartRepository::setActiveCart(std::string targetId, std::optional<std::string> leftId) {
  auto writing = writeInstance(
      [leftId, targetId](DatabaseSession& session) {
        StoredChanges stored;
        // The cart left travels only when its row was there to change.
        if (leftId && markCartActiveOn(session, *leftId, false)) {
          stored.push_back(stored_rows::changedCart(*leftId, CartInstanceChange{.isActive = false}));
        }
        markCartActiveOn(session, targetId, true);
        stored.push_back(stored_rows::changedCart(targetId, CartInstanceChange{.isActive = true}));
        return stored;
      },
      "Cart switch", kCartInstances);
  co_await std::move(writing);
}

Task<void> LocalCartRepository::deleteCartInstance(std::string cartInstanceId) {
  return dao_->deleteCartInstance(std::move(cartInstanceId));
}

// Deletes the cart, activates the fallback if one is given and writes the audit entry, all in one
// job. The entry names the deleted cart by id, so it can be written after the row is gone.
Task<void> LocalCartRepository::deleteCart(std::string cartInstanceId, std::optional<std::string> fallbackId,
                                           CartAuditEntry audit) {
  auto writing = writeInstance(
      [cartInstanceId, fallbackId, audit = std::move(audit)](DatabaseSession& session) {
        CartDao::deleteCartInstanceOn(session, cartInstanceId);
        if (fallbackId) markCartActiveOn(session, *fallbackId, true);
        logCartActionOn(session, audit, cartInstanceId);
        StoredChanges stored;
        // The fallback's activation stands before the deletion, so whoever applies the list in
        // order has an active cart before the other disappears.
        if (fallbackId) stored.push_back(stored_rows::changedCart(*fallbackId, CartInstanceChange{.isActive = true}));
        stored.push_back(stored_rows::deletedCart(cartInstanceId));
        return stored;
      },
      "Cart instance delete", {"cart_instances", "cart_items"});
  co_await std::move(writing);
}

}  // namespace tarvex
