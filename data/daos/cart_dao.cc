// SPDX-License-Identifier: MIT
#include "data/daos/cart_dao.h"

#include <map>
#include <utility>

#include "data/daos/dao_rows.h"
#include "data/daos/steps/product_stock.h"
#include "data/database/query_watcher.h"
#include "data/enums/enum_support.h"
#include "data/session/database_session.h"
#include "data/tables/table_writes.h"

namespace tarvex {
namespace {

// The table sets are handed to run and runInTransaction by the Task methods, and to noteWrites by
// worker-side forms that report their own writes. A job that starts writing another table needs a
// set that names it.
const TableSet kLines{"cart_items"};
// For jobs that change a line and move the stock of its product in the same transaction.
const TableSet kLinesAndStock{"cart_items", "products", "ingredients"};
// Deleting an instance takes its lines with it (ON DELETE CASCADE).
const TableSet kInstanceAndLines{"cart_instances", "cart_items"};

// Newest means the highest rowid, since the text id carries no order. The send strategy is not
// looked at, so a line that is already sent can be the one found.
constexpr const char* kNewestLineOfProduct =
    "SELECT * FROM cart_items WHERE cart_instance_id = ? AND product_id = ? ORDER BY rowid DESC LIMIT 1";
// The parentheses matter: AND binds tighter than OR, so without them a notSent line of another
// cart or product would match. The IS NULL test is needed too, as NULL = ? is not true in SQL and
// a new line has no strategy.
constexpr const char* kNewestMutableLineOfProduct =
    "SELECT * FROM cart_items WHERE cart_instance_id = ? AND product_id = ?"
    " AND (send_strategy IS NULL OR send_strategy = ?) ORDER BY rowid DESC LIMIT 1";

// Takes the first row and ignores the rest, so the query itself must do the ordering and the
// LIMIT. No rows give nullopt.
std::optional<CartItem> firstLine(const std::vector<sqlite::QueryRow>& rows) {
  if (rows.empty()) return std::nullopt;
  return CartItem::fromRow(rows.front());
}

// Reads the line as it is now in the session; used both to look a line up before a change and to
// return it after one.
std::optional<CartItem> lineOf(DatabaseSession& session, const std::string& cartItemId) {
  const sqlite::SqlValue args[] = {cartItemId};
  return firstLine(session.select("SELECT * FROM cart_items WHERE id = ?", args));
}

std::optional<CartItem> newestMutableLine(DatabaseSession& session, const std::string& cartInstanceId,
                                          const std::string& productId) {
  // The order follows the three placeholders of kNewestMutableLineOfProduct. The strategy is bound
  // as its enum name, the text the column is compared with.
  const sqlite::SqlValue args[] = {cartInstanceId, productId, std::string(enumName(SendStrategy::notSent))};
  return firstLine(session.select(kNewestMutableLineOfProduct, args));
}

// The columns of a line write, checked like the table's own writes.
ColumnValues checkedLineColumns(const CartItemsCompanion& values, bool inserting) {
  // Callers pass `inserting` as true for a whole new row and false for an update that carries just
  // the columns to change. The check runs before the columns reach a statement, so a value it
  // rejects is not written.
  ColumnValues columns = values.toColumns();
  checkIntegrity(cartItemsTableInfo(), columns, inserting, [&values] { return values.toString(); });
  return columns;
}

// The same check for cart_instances; the partial discount and customer updates pass false.
ColumnValues checkedInstanceColumns(const CartInstancesCompanion& values, bool inserting) {
  ColumnValues columns = values.toColumns();
  checkIntegrity(cartInstancesTableInfo(), columns, inserting, [&values] { return values.toString(); });
  return columns;
}

// A new line: no discount, send strategy, dependency or notes.
CartItemsCompanion newLine(std::string id, std::string cartInstanceId, std::string productId,
                           std::int64_t quantity) {
  // The discount value is set to 0.0 explicitly; the other optional columns are left unset in the
  // companion.
  return CartItemsCompanion::insert(std::move(cartInstanceId), std::move(productId), quantity,
                                    {.id = std::move(id), .discountValue = 0.0});
}

// Writes just the columns present in `columns`, so the rest of the line keeps its values. It
// checks nothing itself: callers pass columns that went through checkedLineColumns. An id without
// a row matches nothing.
void updateLine(DatabaseSession& session, const std::string& cartItemId, const ColumnValues& columns) {
  const sqlite::SqlValue args[] = {cartItemId};
  updateRows(session, cartItemsTableInfo(), columns, "id = ?", args);
}

// Adds inside the UPDATE instead of writing back a quantity read earlier, so a line at 3 given 2
// becomes 5 whatever the caller last saw. The amount may be negative (removeLineOn passes -1), and
// nothing here stops the result at zero or deletes the line.
void addToQuantity(DatabaseSession& session, const std::string& cartItemId, std::int64_t quantity) {
  const sqlite::SqlValue args[] = {quantity, cartItemId};
  session.execute("UPDATE cart_items SET quantity = quantity + ? WHERE id = ?", args);
}

// Lines joined to their products; an inner join, so a line whose product row
// is gone is left out.
const std::string& linesWithProductsSelect() {
  // Built once, on first use, and then shared. The prefixes keep apart columns that both tables
  // have, such as id. The text ends after the join, so callers can append a further join, a WHERE
  // and an ORDER BY.
  static const std::string sql = "SELECT " + prefixedColumns(cartItemsTableInfo(), "ci") + ", " +
                                 prefixedColumns(productsTableInfo(), "p") +
                                 " FROM cart_items ci INNER JOIN products p ON p.id = ci.product_id";
  return sql;
}

// The prefixes must be the ones linesWithProductsSelect gives its columns; change them in both
// places together.
CartItemWithProduct lineWithProduct(const sqlite::QueryRow& row) {
  return {CartItem::fromRow(row, "ci"), Product::fromRow(row, "p")};
}

// Lines come in rowid order, so a cart keeps its order when a quantity or a note changes.
std::vector<CartItemWithProduct> readLinesWithProducts(DatabaseSession& session, const std::string& cartInstanceId) {
  static const std::string sql = linesWithProductsSelect() + " WHERE ci.cart_instance_id = ? ORDER BY ci.rowid";
  const sqlite::SqlValue args[] = {cartInstanceId};
  std::vector<CartItemWithProduct> lines;
  for (const auto& row : session.select(sql, args)) lines.push_back(lineWithProduct(row));
  return lines;
}

// Two statements whatever the number of carts: the user's instances, then
// all their lines, shared out by instance.
std::vector<CartInstanceWithItems> readInstancesForUser(DatabaseSession& session, const std::string& userId) {
  // The extra join picks the lines by the owner of their cart, so the second statement takes the
  // same single argument as the first and needs no list of instance ids.
  static const std::string linesSql = linesWithProductsSelect() +
                                      " INNER JOIN cart_instances inst ON inst.id = ci.cart_instance_id"
                                      " WHERE inst.user_id = ? ORDER BY ci.rowid";
  const sqlite::SqlValue args[] = {userId};
  std::vector<CartInstanceWithItems> instances;
  // Maps an instance id to its position in `instances`. Positions stay right while the vector
  // grows; pointers to its elements would not. With carts A and B at 0 and 1, a line of B goes to
  // instances[1].items.
  std::map<std::string, std::size_t, std::less<>> indexById;
  for (const auto& row : session.select("SELECT * FROM cart_instances WHERE user_id = ? ORDER BY rowid", args)) {
    CartInstance instance = CartInstance::fromRow(row);
    // Must come before the push_back: the size is then the position the instance is about to take,
    // and the id is read before the instance is moved from.
    indexById.emplace(instance.id, instances.size());
    instances.push_back({std::move(instance), {}});
  }
  // A user without carts costs one statement. A cart without lines is still returned, with empty
  // items.
  if (instances.empty()) return instances;
  for (const auto& row : session.select(linesSql, args)) {
    CartItemWithProduct line = lineWithProduct(row);
    const auto at = indexById.find(line.item.cartInstanceId);
    // A line whose cart was not among the rows of the first statement is skipped, so no cart
    // appears without its instance row.
    if (at != indexById.end()) instances[at->second].items.push_back(std::move(line));
  }
  return instances;
}

}  // namespace

// ---- Instances -------------------------------------------------------------

Task<std::string> CartDao::createCartInstance(std::string userId, std::string name) {
  // The job owns its strings, because it runs on a database session apart from this call. The work
  // itself is in the On form, which a larger job can call with its own session.
  auto insert = db().run({"cart_instances"}, [userId = std::move(userId), name = std::move(name)](
                                                 DatabaseSession& session) {
    return createCartInstanceOn(session, userId, name);
  });
  co_return co_await std::move(insert);
}

// Inserts another instance on every call, whether or not the user has one already;
// ensureDefaultCartInstanceOn is the form that looks first. A `given` id is used as it is,
// otherwise the session's stamps make one. The id used is returned either way.
std::string CartDao::createCartInstanceOn(DatabaseSession& session, const std::string& userId,
                                          const std::string& name, const std::optional<std::string>& given) {
  std::string id = given ? *given : session.stamps().newId();
  insertRow(session, cartInstancesTableInfo(),
            checkedInstanceColumns(CartInstancesCompanion::insert(userId, name, {.id = id, .discountValue = 0.0}), true));
  session.noteWrites({"cart_instances"});
  return id;
}

// Look-up and insert share a transaction. Apart, two calls for the same new user could both find
// no cart and both insert one.
Task<CartInstance> CartDao::ensureDefaultCartInstance(std::string userId, std::string name) {
  auto job = [userId = std::move(userId), name = std::move(name)](DatabaseSession& session) {
    return ensureDefaultCartInstanceOn(session, userId, name);
  };
  auto transaction = db().runInTransaction({"cart_instances"}, std::move(job));
  co_return co_await std::move(transaction);
}

// Returns an existing cart if the user has any: active ones first, then by name, so an active "B"
// wins over an inactive "A". An inactive cart is returned as it is, not activated. `name` is used
// only when a cart has to be created, and never renames one.
CartInstance CartDao::ensureDefaultCartInstanceOn(DatabaseSession& session, const std::string& userId,
                                                  const std::string& name) {
  const sqlite::SqlValue user[] = {userId};
  const auto existing =
      session.select("SELECT * FROM cart_instances WHERE user_id = ? ORDER BY is_active DESC, name ASC LIMIT 1", user);
  if (!existing.empty()) return CartInstance::fromRow(existing.front());
  const std::string id = session.stamps().newId();
  insertRow(session, cartInstancesTableInfo(),
            checkedInstanceColumns(CartInstancesCompanion::insert(userId, name, {.id = id, .isActive = true}), true));
  session.noteWrites({"cart_instances"});
  // Read back so that the caller gets the row as stored, including the columns the insert did not
  // name. at(0) throws if the row is not there.
  const sqlite::SqlValue key[] = {id};
  return CartInstance::fromRow(session.select("SELECT * FROM cart_instances WHERE id = ?", key).at(0));
}

Task<std::optional<CartInstance>> CartDao::getCartInstanceById(std::string id) {
  // Hands the owned key to the worker-side function, so the Task and the On form share one query.
  return runForKey(std::move(id), getCartInstanceByIdOn);
}

std::optional<CartInstance> CartDao::getCartInstanceByIdOn(DatabaseSession& session, const std::string& id) {
  const sqlite::SqlValue args[] = {id};
  return singleRowAs<CartInstance>(session.select("SELECT * FROM cart_instances WHERE id = ?", args));
}

// Goes through the table's own replaceRow; updateCartInstanceOn is the counterpart for a job that
// already has a session.
Task<bool> CartDao::updateCartInstance(CartInstance instance) {
  auto replace = db().cartInstances().replaceRow(instance);
  co_return co_await std::move(replace);
}

// Replaces the whole row, so the instance should be a fresh read with the wanted changes: a stale
// copy would write its old values back over newer ones. The columns are checked as for an insert
// because the full row is supplied. The result is what replaceRow returns.
bool CartDao::updateCartInstanceOn(DatabaseSession& session, const CartInstance& instance) {
  const ColumnValues columns = instance.toColumns();
  checkIntegrity(cartInstancesTableInfo(), columns, true, [&instance] { return instance.toString(); });
  session.noteWrites({"cart_instances"});
  return replaceRow(session, cartInstancesTableInfo(), columns);
}

// Names just the two discount columns, so a customer selected on the cart in the meantime is kept,
// which a whole-row updateCartInstanceOn could overwrite.
void CartDao::updateCartInstanceDiscountOn(DatabaseSession& session, const std::string& id,
                                           const std::optional<std::string>& discountType, double discountValue) {
  const ColumnValues columns =
      checkedInstanceColumns({.discountType = discountType, .discountValue = discountValue}, false);
  const sqlite::SqlValue key[] = {id};
  updateRows(session, cartInstancesTableInfo(), columns, "id = ?", key);
}

// The columns are checked inside the job, so a rejected value shows up as a failure of the job,
// when the Task is awaited.
Task<void> CartDao::updateCartInstanceDiscount(std::string id, std::optional<std::string> discountType,
                                               double discountValue) {
  auto update = db().run({"cart_instances"}, [id = std::move(id), discountType = std::move(discountType),
                                              discountValue](DatabaseSession& session) {
    updateCartInstanceDiscountOn(session, id, discountType, discountValue);
  });
  co_await std::move(update);
}

Task<void> CartDao::updateCartInstanceCustomer(std::string id, std::optional<std::string> customerId,
                                               std::optional<std::string> customerName) {
  auto update = db().run({"cart_instances"}, [id = std::move(id), customerId = std::move(customerId),
                                              customerName = std::move(customerName)](DatabaseSession& session) {
    updateCartInstanceCustomerOn(session, id, customerId, customerName);
  });
  co_await std::move(update);
}

// Id and name of the customer are written in one statement, so a reader does not see the id of one
// customer with the name of another.
void CartDao::updateCartInstanceCustomerOn(DatabaseSession& session, const std::string& id,
                                           const std::optional<std::string>& customerId,
                                           const std::optional<std::string>& customerName) {
  const ColumnValues columns =
      checkedInstanceColumns({.selectedCustomerId = customerId, .selectedCustomerName = customerName}, false);
  const sqlite::SqlValue key[] = {id};
  updateRows(session, cartInstancesTableInfo(), columns, "id = ?", key);
  session.noteWrites({"cart_instances"});
}

// One DELETE, with the lines removed by the cascade, so a plain run is enough and no transaction
// is asked for.
Task<void> CartDao::deleteCartInstance(std::string id) {
  auto remove = db().run(kInstanceAndLines,
                         [id = std::move(id)](DatabaseSession& session) { deleteCartInstanceOn(session, id); });
  co_await std::move(remove);
}

// Gives no stock back. When the lines hold reserved stock that should return,
// clearCartRestoringStockOn has to run first: after the cascade there are no lines left to read
// quantities from.
void CartDao::deleteCartInstanceOn(DatabaseSession& session, const std::string& id) {
  const sqlite::SqlValue args[] = {id};
  deleteRows(session, cartInstancesTableInfo(), "id = ?", args);
  session.noteWrites(kInstanceAndLines);
}

// ---- Lines by id -------------------------------------------------------------

Task<std::string> CartDao::insertItemToCart(std::string cartInstanceId, std::string productId,
                                            std::int64_t quantity, std::optional<std::string> id) {
  // Captures by copy, so the job has its own strings and optional id.
  auto insert = db().runInTransaction(kLines, [=](DatabaseSession& session) {
    return insertItemToCartOn(session, cartInstanceId, productId, quantity, id);
  });
  co_return co_await std::move(insert);
}

// Adds a separate line even if the cart already holds an unsent line of the product;
// addItemToCartOn is the form that merges. No stock is reserved. Returns the id passed in or,
// without one, the new id.
std::string CartDao::insertItemToCartOn(DatabaseSession& session, const std::string& cartInstanceId,
                                        const std::string& productId, std::int64_t quantity,
                                        const std::optional<std::string>& id) {
  std::string lineId = id ? *id : session.stamps().newId();
  insertRow(session, cartItemsTableInfo(), checkedLineColumns(newLine(lineId, cartInstanceId, productId, quantity), true));
  session.noteWrites(kLines);
  return lineId;
}

// Changes the quantity by an amount, where updateItemQuantityById sets it. Stock is not touched;
// incrementItemReservingStock does both.
Task<void> CartDao::incrementItemQuantity(std::string cartItemId, std::int64_t quantity) {
  auto update = db().runInTransaction(kLines, [cartItemId = std::move(cartItemId), quantity](DatabaseSession& session) {
    incrementItemQuantityOn(session, cartItemId, quantity);
  });
  co_await std::move(update);
}

void CartDao::incrementItemQuantityOn(DatabaseSession& session, const std::string& cartItemId, std::int64_t quantity) {
  addToQuantity(session, cartItemId, quantity);
  session.noteWrites(kLines);
}

// Sets the quantity without moving stock. For a line whose units are reserved,
// updateItemQuantityMovingStock keeps the two in step.
Task<void> CartDao::updateItemQuantityById(std::string cartItemId, std::int64_t quantity) {
  auto update = updateLineColumns(lineById(std::move(cartItemId)), {.quantity = quantity});
  co_await std::move(update);
}

Task<void> CartDao::updateItemNotesById(std::string cartItemId, std::optional<std::string> notes) {
  auto update = updateLineColumns(lineById(std::move(cartItemId)), {.notes = std::move(notes)});
  co_await std::move(update);
}

Task<void> CartDao::updateItemDiscountById(std::string cartItemId, std::optional<std::string> discountType,
                                           double discountValue) {
  auto update = updateLineColumns(lineById(std::move(cartItemId)),
                                  {.discountType = std::move(discountType), .discountValue = discountValue});
  co_await std::move(update);
}

// Writes both columns together. A line given a strategy other than notSent is no longer found by
// newestMutableLine, so the next addItemToCart of that product starts a new line or uses an older
// unsent one.
Task<void> CartDao::updateItemSendStrategyById(std::string cartItemId, std::optional<std::string> dependsOnProductId,
                                               std::optional<SendStrategy> sendStrategy) {
  auto update = updateLineColumns(lineById(std::move(cartItemId)),
                                  {.sendStrategy = sendStrategy, .dependsOnProductId = std::move(dependsOnProductId)});
  co_await std::move(update);
}

// Addresses the line by id, which makes removeLineOn delete it whole whatever its quantity;
// removeItemFromCart takes off one unit instead.
Task<void> CartDao::deleteItemById(std::string cartItemId) {
  auto remove = db().run(kLines, [cartItemId = std::move(cartItemId)](DatabaseSession& session) {
    removeLineOn(session, {.cartItemId = cartItemId});
  });
  co_await std::move(remove);
}

// Deletes the lines and keeps the instance with its discount and customer. No stock is returned;
// clearCartRestoringStockOn does that and then calls this.
void CartDao::clearCartOn(DatabaseSession& session, const std::string& cartInstanceId) {
  const sqlite::SqlValue key[] = {cartInstanceId};
  deleteRows(session, cartItemsTableInfo(), "cart_instance_id = ?", key);
}

Task<void> CartDao::clearCart(std::string cartInstanceId) {
  auto remove = db().run(kLines, [cartInstanceId = std::move(cartInstanceId)](DatabaseSession& session) {
    clearCartOn(session, cartInstanceId);
  });
  co_await std::move(remove);
}

// ---- Lines by product ----------------------------------------------------------

std::optional<CartItem> CartDao::findLegacyItemForProduct(DatabaseSession& session, const std::string& cartInstanceId,
                                                          const std::string& productId) {
  // The newest line of the product whatever its send strategy, unlike findMutableItemForProductOn.
  // When the newest line is sent and an older one is not, this returns the sent one and the other
  // method the unsent one.
  const sqlite::SqlValue args[] = {cartInstanceId, productId};
  return firstLine(session.select(kNewestLineOfProduct, args));
}

// Gives the id-based updates the same LineFinder shape as newestLineOfProduct, so
// updateLineColumns and updateLineOn need one path for both kinds of address.
CartDao::LineFinder CartDao::lineById(std::string cartItemId) {
  // A missing line is found and then changes nothing.
  return [cartItemId = std::move(cartItemId)](DatabaseSession&) { return std::optional<std::string>(cartItemId); };
}

// The query runs when the finder is called, not when it is made. Inside updateLineColumns that is
// within the transaction, so the line chosen is the newest at the time of the write. No line gives
// nullopt, and then nothing is updated.
CartDao::LineFinder CartDao::newestLineOfProduct(std::string cartInstanceId, std::string productId) {
  return [cartInstanceId = std::move(cartInstanceId), productId = std::move(productId)](DatabaseSession& session) {
    const std::optional<CartItem> line = findLegacyItemForProduct(session, cartInstanceId, productId);
    return line ? std::optional<std::string>(line->id) : std::nullopt;
  };
}

// The shared path of the line updates that move no stock. Values are checked before a transaction
// is requested, so a rejected value opens none. Finding and writing then happen in one
// transaction, so no other write can remove or replace the chosen line between the two steps. A
// finder without a result leaves the cart as it was and raises no error.
Task<void> CartDao::updateLineColumns(LineFinder findLine, CartItemsCompanion values) {
  const ColumnValues columns = checkedLineColumns(values, false);
  auto job = [findLine = std::move(findLine), columns](DatabaseSession& session) {
    if (const std::optional<std::string> id = findLine(session)) updateLine(session, *id, columns);
  };
  auto transaction = db().runInTransaction(kLines, std::move(job));
  co_await std::move(transaction);
}

// Needs a transaction because the job first looks for an unsent line and then either updates or
// inserts; two separate adds could otherwise both miss and leave two lines.
Task<void> CartDao::addItemToCart(std::string cartInstanceId, std::string productId, std::int64_t quantity) {
  auto job = [cartInstanceId = std::move(cartInstanceId), productId = std::move(productId),
              quantity](DatabaseSession& session) { addItemToCartOn(session, cartInstanceId, productId, quantity); };
  auto transaction = db().runInTransaction(kLines, std::move(job));
  co_await std::move(transaction);
}

// Merges into the newest unsent line of the product: with 2 there, adding 3 makes 5. If the lines
// of the product are all sent, a new line of 3 is inserted, so a sent line's quantity stays as it
// was. An existing line keeps its id, notes and discount. No stock is reserved.
void CartDao::addItemToCartOn(DatabaseSession& session, const std::string& cartInstanceId,
                              const std::string& productId, std::int64_t quantity) {
  // Checked before the look-up; used only when no unsent line of the product is there.
  const ColumnValues added = checkedLineColumns(newLine(session.stamps().newId(), cartInstanceId, productId, quantity), true);
  const std::optional<CartItem> line = newestMutableLine(session, cartInstanceId, productId);
  if (line) {
    addToQuantity(session, line->id, quantity);
  } else {
    insertRow(session, cartItemsTableInfo(), added);
  }
  session.noteWrites(kLines);
}

// The worker-side form of the line updates, for either kind of address: a cartItemId takes
// precedence, and the cart and product are then ignored. It opens no transaction, so a caller that
// needs look-up and write to be one step runs it inside its own.
void CartDao::updateLineOn(DatabaseSession& session, const LineAddress& line, const CartItemsCompanion& values) {
  const ColumnValues columns = checkedLineColumns(values, false);
  const LineFinder findLine =
      line.cartItemId ? lineById(*line.cartItemId) : newestLineOfProduct(line.cartInstanceId, line.productId);
  if (const std::optional<std::string> id = findLine(session)) updateLine(session, *id, columns);
  session.noteWrites(kLines);
}

void CartDao::removeLineOn(DatabaseSession& session, const LineAddress& address) {
  // Noted up front so that the early returns below are covered too, at the price of also noting a
  // call that finds no line.
  session.noteWrites(kLines);
  // With an id the line goes whole, in one statement and without a look-up. The code below handles
  // the address by product, where one unit is taken off.
  if (address.cartItemId) {
    const sqlite::SqlValue args[] = {*address.cartItemId};
    deleteRows(session, cartItemsTableInfo(), "id = ?", args);
    return;
  }
  const std::optional<CartItem> line = findLegacyItemForProduct(session, address.cartInstanceId, address.productId);
  if (!line) return;
  // The last unit takes the line with it: 3 becomes 2, but 1 deletes the row instead of leaving it
  // at 0. A quantity already at or below 0 is deleted as well.
  if (line->quantity <= 1) {
    const sqlite::SqlValue args[] = {line->id};
    deleteRows(session, cartItemsTableInfo(), "id = ?", args);
  } else {
    addToQuantity(session, line->id, -1);
  }
}

// Sets the quantity of the newest line of the product, sent or not. If the cart has no such line,
// nothing is written: none is created.
Task<void> CartDao::updateCartItemQuantity(std::string cartInstanceId, std::string productId, std::int64_t quantity) {
  auto update =
      updateLineColumns(newestLineOfProduct(std::move(cartInstanceId), std::move(productId)), {.quantity = quantity});
  co_await std::move(update);
}

// Takes one unit off the newest line of the product. The quantity read decides between delete and
// update, so both steps share a transaction; otherwise two removals at quantity 2 could both
// choose the update and leave a line at 0.
Task<void> CartDao::removeItemFromCart(std::string cartInstanceId, std::string productId) {
  auto job = [cartInstanceId = std::move(cartInstanceId), productId = std::move(productId)](DatabaseSession& session) {
    removeLineOn(session, {.cartInstanceId = cartInstanceId, .productId = productId});
  };
  auto transaction = db().runInTransaction(kLines, std::move(job));
  co_await std::move(transaction);
}

// Where the cart has several lines of the product, only the newest gets the notes;
// updateItemNotesById reaches a particular one.
Task<void> CartDao::updateCartItemNotes(std::string cartInstanceId, std::string productId,
                                        std::optional<std::string> notes) {
  auto update =
      updateLineColumns(newestLineOfProduct(std::move(cartInstanceId), std::move(productId)), {.notes = std::move(notes)});
  co_await std::move(update);
}

// Type and value are written together, on the newest line only; the discount of the cart itself is
// a separate pair of columns on the instance.
Task<void> CartDao::updateCartItemDiscount(std::string cartInstanceId, std::string productId,
                                           std::optional<std::string> discountType, double discountValue) {
  auto update = updateLineColumns(newestLineOfProduct(std::move(cartInstanceId), std::move(productId)),
                                  {.discountType = std::move(discountType), .discountValue = discountValue});
  co_await std::move(update);
}

// Acts on the newest line even if it already has a strategy, so a second call changes the same
// line again as long as no newer one was added.
Task<void> CartDao::updateCartItemSendStrategy(std::string cartInstanceId, std::string productId,
                                               std::optional<std::string> dependsOnProductId,
                                               std::optional<SendStrategy> sendStrategy) {
  auto update = updateLineColumns(newestLineOfProduct(std::move(cartInstanceId), std::move(productId)),
                                  {.sendStrategy = sendStrategy, .dependsOnProductId = std::move(dependsOnProductId)});
  co_await std::move(update);
}

// ---- Lines with their stock ------------------------------------------------------

Task<std::optional<std::string>> CartDao::addItemReservingStock(std::string cartInstanceId, std::string productId,
                                                                std::int64_t quantity) {
  // The id is made before the job so that the complete row can be checked first and the job can
  // return the id. `productId` is copied into the line, not moved, because the job still needs it
  // for the stock.
  std::string lineId = db().stamps().newId();
  const ColumnValues columns = checkedLineColumns(newLine(lineId, std::move(cartInstanceId), productId, quantity), true);
  auto job = [lineId, productId = std::move(productId), quantity, columns](DatabaseSession& session) {
    // Stock comes first: a refused reservation ends the job with nullopt and no line. Both writes
    // are in one transaction, so a line is not committed without its reserved units.
    if (!reserveProductStock(session, productId, quantity)) return std::optional<std::string>();
    // A new line each time, with no merge into an unsent one; addUnitReservingStockOn is the form
    // that merges.
    insertRow(session, cartItemsTableInfo(), columns);
    return std::optional<std::string>(lineId);
  };
  auto transaction = db().runInTransaction(kLinesAndStock, std::move(job));
  co_return co_await std::move(transaction);
}

// Adds one unit and returns the line as stored afterwards, or nullopt when the stock cannot be
// reserved. `newLineId` is used only if the product has no unsent line, so the caller must take
// the id from the result, not assume its own. Run it in a transaction, so that the reservation and
// the line change stand or fall together.
std::optional<CartItem> CartDao::addUnitReservingStockOn(DatabaseSession& session, const std::string& cartInstanceId,
                                                         const std::string& productId, const std::string& newLineId) {
  if (!reserveProductStock(session, productId, 1)) return std::nullopt;
  session.noteWrites(kLinesAndStock);
  if (const std::optional<CartItem> line = newestMutableLine(session, cartInstanceId, productId)) {
    addToQuantity(session, line->id, 1);
    // Read again because `line` still holds the quantity from before the update: a line found at 2
    // is returned at 3.
    return lineOf(session, line->id);
  }
  insertRow(session, cartItemsTableInfo(), checkedLineColumns(newLine(newLineId, cartInstanceId, productId, 1), true));
  return lineOf(session, newLineId);
}

// Three outcomes: noLine when the id has no row, noStock when the reservation is refused, applied
// when both the stock and the line changed. In the first two the line is not written.
Task<CartStockChange> CartDao::incrementItemReservingStock(std::string cartItemId, std::int64_t quantity) {
  auto job = [cartItemId = std::move(cartItemId), quantity](DatabaseSession& session) {
    // The line is read first because it names the product to reserve; the caller passes just the
    // line id.
    const std::optional<CartItem> line = lineOf(session, cartItemId);
    if (!line) return CartStockChange::noLine;
    if (!reserveProductStock(session, line->productId, quantity)) return CartStockChange::noStock;
    addToQuantity(session, cartItemId, quantity);
    return CartStockChange::applied;
  };
  auto transaction = db().runInTransaction(kLinesAndStock, std::move(job));
  co_return co_await std::move(transaction);
}

// Sets the quantity and moves only the difference in stock. The old quantity is read in the same
// transaction that writes the new one, so the difference cannot be based on an outdated value. A
// target of 0 is treated like any other: this method does not delete the line.
Task<CartStockChange> CartDao::updateItemQuantityMovingStock(std::string cartItemId, std::int64_t quantity) {
  const ColumnValues columns = checkedLineColumns({.quantity = quantity}, false);
  auto job = [cartItemId = std::move(cartItemId), quantity, columns](DatabaseSession& session) {
    const std::optional<CartItem> line = lineOf(session, cartItemId);
    if (!line) return CartStockChange::noLine;
    // Going from 5 to 8 gives 3, which is reserved; from 8 to 2 gives -6, so 6 units are restored.
    // With an unchanged quantity neither stock call is made.
    const std::int64_t more = quantity - line->quantity;
    // A refused reservation returns before updateLine, so the line keeps its old quantity.
    if (more > 0 && !reserveProductStock(session, line->productId, more)) return CartStockChange::noStock;
    if (more < 0) restoreProductStock(session, line->productId, -more);
    updateLine(session, cartItemId, columns);
    return CartStockChange::applied;
  };
  auto transaction = db().runInTransaction(kLinesAndStock, std::move(job));
  co_return co_await std::move(transaction);
}

// The line is read before it is deleted, as its product and quantity say what to give back. A
// missing line returns early, so deleting the same line twice restores its stock once. Restore and
// delete belong in one transaction, which the caller provides.
void CartDao::deleteItemRestoringStockOn(DatabaseSession& session, const std::string& cartItemId) {
  const std::optional<CartItem> line = lineOf(session, cartItemId);
  if (!line) return;
  // A quantity of 0 has nothing to give back, and a negative one must not be passed on as an
  // amount to restore. The line is deleted in either case.
  if (line->quantity > 0) restoreProductStock(session, line->productId, line->quantity);
  const sqlite::SqlValue key[] = {cartItemId};
  deleteRows(session, cartItemsTableInfo(), "id = ?", key);
}

void CartDao::clearCartRestoringStockOn(DatabaseSession& session, const std::string& cartInstanceId) {
  const sqlite::SqlValue key[] = {cartInstanceId};
  // Has to run before clearCartOn, which removes the rows. It reads cart_items without the join to
  // products, so a line whose product row is gone is visited too. Two lines of one product are
  // restored one after the other.
  for (const auto& row : session.select("SELECT * FROM cart_items WHERE cart_instance_id = ? ORDER BY rowid", key)) {
    const CartItem line = CartItem::fromRow(row);
    if (line.quantity > 0) restoreProductStock(session, line.productId, line.quantity);
  }
  clearCartOn(session, cartInstanceId);
}

// Declares the stock tables as well as the lines, since the job writes both; deleteItemById is the
// form that leaves the stock alone.
Task<void> CartDao::deleteItemRestoringStock(std::string cartItemId) {
  auto job = [cartItemId = std::move(cartItemId)](DatabaseSession& session) {
    deleteItemRestoringStockOn(session, cartItemId);
  };
  auto transaction = db().runInTransaction(kLinesAndStock, std::move(job));
  co_await std::move(transaction);
}

// ---- Reads -------------------------------------------------------------------------

Task<std::optional<CartItem>> CartDao::findMutableItemForProduct(std::string cartInstanceId, std::string productId) {
  // The table set is empty because the job only reads.
  auto read = db().run({}, [cartInstanceId = std::move(cartInstanceId),
                            productId = std::move(productId)](DatabaseSession& session) {
    return findMutableItemForProductOn(session, cartInstanceId, productId);
  });
  co_return co_await std::move(read);
}

// Opens newestMutableLine to other jobs, so they pick the same line that addItemToCartOn and
// addUnitReservingStockOn would add to.
std::optional<CartItem> CartDao::findMutableItemForProductOn(DatabaseSession& session,
                                                             const std::string& cartInstanceId,
                                                             const std::string& productId) {
  return newestMutableLine(session, cartInstanceId, productId);
}

// Lists the lines of one cart in rowid order, sent ones included. Because of the inner join the
// result can hold fewer lines than cart_items does.
Task<std::vector<CartItemWithProduct>> CartDao::getCartItemsWithProduct(std::string cartInstanceId) {
  return runForKey(std::move(cartInstanceId), readLinesWithProducts);
}

std::vector<CartItemWithProduct> CartDao::getCartItemsWithProductOn(DatabaseSession& session,
                                                                   const std::string& cartInstanceId) {
  return readLinesWithProducts(session, cartInstanceId);
}

Task<std::vector<CartInstanceWithItems>> CartDao::getCartInstancesForUser(std::string userId) {
  return runForKey(std::move(userId), getCartInstancesForUserOn);
}

// The read shared by getCartInstancesForUser and watchCartInstancesForUser, so both give carts and
// lines in the same order. It takes two statements; a caller that needs them to see one state runs
// it inside a transaction.
std::vector<CartInstanceWithItems> CartDao::getCartInstancesForUserOn(DatabaseSession& session,
                                                                      const std::string& userId) {
  return readInstancesForUser(session, userId);
}

// Names the three tables the read draws on; products is among them because each line carries its
// product's columns. If the read comes to use another table, add it here, or the watch will not be
// told of its changes.
Stream<std::vector<CartInstanceWithItems>> CartDao::watchCartInstancesForUser(std::string userId) {
  return watchQuery<std::vector<CartInstanceWithItems>>(
      db(), {"cart_instances", "cart_items", "products"},
      [userId = std::move(userId)](DatabaseSession& session) { return getCartInstancesForUserOn(session, userId); },
      WatchErrors::uncaught);
}

}  // namespace tarvex
