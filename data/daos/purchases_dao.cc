// SPDX-License-Identifier: MIT
#include "data/daos/purchases_dao.h"

#include <utility>

#include "data/daos/dao_rows.h"
#include "data/daos/steps/entity_stock.h"
#include "data/daos/steps/purchase_stock.h"
#include "data/daos/steps/sql_conditions.h"
#include "data/database/query_watcher.h"
#include "data/sqlite/transaction.h"
#include "data/tables/table_writes.h"
#include "data/validation/number_rules.h"

namespace tarvex {
namespace {

// Stores purchases with their lines and moves the stock and buying prices of the products and
// ingredients they name. The Task methods move their arguments into a job and hand it to the
// database; the static forms ending in On do the SQL on the session they are given, so another job
// can call them within its own transaction. Create and update check all input before the first
// write, and the deletes take stock back while the lines can still be read. Each path that moves
// stock ends by noting the four tables listed here. The two upserts at the end store single rows
// and leave stock alone.
const TableSet& purchaseWrites() {
  static const TableSet tables{"purchases", "purchase_items", "products", "ingredients"};
  return tables;
}

constexpr const char* kLinesOf = "SELECT * FROM purchase_items WHERE purchase_id = ?";

// There is no ORDER BY, so callers must not rely on line positions. A purchase without lines, or
// an unknown id, gives an empty vector.
std::vector<PurchaseItem> linesOf(DatabaseSession& session, const std::string& purchaseId) {
  const sqlite::SqlValue args[] = {purchaseId};
  return rowsAs<PurchaseItem>(session.select(kLinesOf, args));
}

// Drops the line's own id and its purchase, leaving the same shape as the new lines so that
// updatePurchaseOn can compare old with new.
PurchaseItemInput inputOf(const PurchaseItem& line) {
  return {line.ingredientId, line.productId, line.quantity, line.unitaryPriceBuy};
}

// Multiplies as lineColumns does for each line's stored amount, so the purchase and its lines are
// worked out alike. Nothing is rounded: 3 x 2.50 plus 2 x 1.25 gives 10.00, and an empty list
// gives 0.
double totalOf(const std::vector<PurchaseItemInput>& items) {
  double total = 0.0;
  for (const PurchaseItemInput& item : items) total += item.quantity * item.unitaryPriceBuy;
  return total;
}

// The checked columns of each item's line, with a new id from the table's default.
std::vector<ColumnValues> lineColumns(const std::string& purchaseId, const std::vector<PurchaseItemInput>& items,
                                      const RowStamps& stamps) {
  const TableInfo& info = purchaseItemsTableInfo();
  std::vector<ColumnValues> lines;
  lines.reserve(items.size());
  for (const PurchaseItemInput& item : items) {
    const auto line = PurchaseItemsCompanion::insert(purchaseId, item.quantity, item.unitaryPriceBuy,
                                                     item.quantity * item.unitaryPriceBuy,
                                                     {.ingredientId = item.ingredientId, .productId = item.productId});
    ColumnValues columns = line.toColumns();
    // Runs on the columns as given, before the defaults are filled in. The row's text is passed as
    // a callable, so it is built only if the check asks for it.
    checkIntegrity(info, columns, /*inserting=*/true, [&] { return line.toString(); });
    addClientDefaults(info, columns, stamps);
    lines.push_back(std::move(columns));
  }
  return lines;
}

// Takes each line's quantity back out of its target; lines without one are skipped.
// The lines' numbers and what they name, before anything is written: a
// command from another terminal reaches this as a screen here does.
void checkPurchaseItems(DatabaseSession& session, const std::vector<PurchaseItemInput>& items) {
  // The number rules come before the lookups, so a bad quantity or price is refused without a
  // query for that item. The first item that fails ends the whole check.
  for (const PurchaseItemInput& item : items) {
    requirePositiveQuantity(item.quantity);
    requireUnitPrice(item.unitaryPriceBuy);
    if (item.ingredientId) requireStockEntity(session, StockEntityType::ingredient, *item.ingredientId);
    if (item.productId) requireStockEntity(session, StockEntityType::product, *item.productId);
  }
}

// Lines are taken out one after the other, so two lines with the same target need stock for both:
// with 5 in stock, lines of 3 and 4 fail on the second. The first decrement has then already run,
// and the caller's transaction has to undo it.
void revertLines(DatabaseSession& session, const std::vector<PurchaseItem>& lines) {
  for (const PurchaseItem& line : lines) {
    if (const auto target = purchaseStockTarget(line.ingredientId, line.productId)) {
      revertPurchasedStock(session, *target, line.quantity);
    }
  }
}

BoundStatement purchaseListQuery(const PurchaseFilter& filter) {
  SqlConditions conditions = createdAtRange(filter.startDate, filter.endDate);
  if (filter.userId) conditions.add("user_id = ?", {*filter.userId});
  if (!filter.searchQuery.empty()) {
    // One pattern is bound three times, once for each placeholder. The doubled backslash in the
    // C++ literal reaches SQLite as the single escape character that ESCAPE requires.
    const std::string pattern = containsPattern(filter.searchQuery);
    conditions.add("(id LIKE ? ESCAPE '\\' OR notes LIKE ? ESCAPE '\\' OR supplier_id LIKE ? ESCAPE '\\')", {pattern, pattern, pattern});
  }
  // bound() is called on the moved object, so conditions must not be used after this.
  return std::move(conditions).bound("SELECT * FROM purchases", " ORDER BY created_at DESC");
}

}  // namespace

Stream<std::vector<Purchase>> PurchasesDao::watchAllPurchases(PurchaseFilter filter) {
  // The filter is moved into the callback because the query runs again long after this call has
  // returned. Only purchases is watched: a change to purchase_items alone does not re-emit.
  return watchQuery<std::vector<Purchase>>(db(), {"purchases"}, [filter = std::move(filter)](DatabaseSession& session) {
    return watchAllPurchasesOn(session, filter);
  });
}

std::vector<Purchase> PurchasesDao::watchAllPurchasesOn(DatabaseSession& session, const PurchaseFilter& filter) {
  const BoundStatement query = purchaseListQuery(filter);
  return rowsAs<Purchase>(session.select(query.sql, query.args));
}

Task<std::vector<Purchase>> PurchasesDao::getAllPurchases() {
  auto read = db().run({}, getAllPurchasesOn);
  co_return co_await std::move(read);
}

std::vector<Purchase> PurchasesDao::getAllPurchasesOn(DatabaseSession& session) {
  return rowsAs<Purchase>(session.select("SELECT * FROM purchases ORDER BY created_at DESC"));
}

Task<std::optional<Purchase>> PurchasesDao::getPurchaseById(std::string id) {
  auto read = selectById(db().purchases(), std::move(id));
  co_return co_await std::move(read);
}

Task<std::optional<PurchaseWithItems>> PurchasesDao::getPurchaseWithItems(std::string purchaseId) {
  // Both selects run in one job on one session, the purchase first and then its lines.
  auto read = db().run({}, [id = std::move(purchaseId)](DatabaseSession& session) {
    return getPurchaseWithItemsOn(session, id);
  });
  co_return co_await std::move(read);
}

std::optional<PurchaseWithItems> PurchasesDao::getPurchaseWithItemsOn(DatabaseSession& session,
                                                                     const std::string& purchaseId) {
  const sqlite::SqlValue args[] = {purchaseId};
  auto purchase = singleRowAs<Purchase>(session.select("SELECT * FROM purchases WHERE id = ?", args));
  // An unknown id ends here, which keeps "no such purchase" apart from a purchase with an empty
  // list of lines.
  if (!purchase) return std::nullopt;
  return PurchaseWithItems{std::move(*purchase), linesOf(session, purchaseId)};
}

Task<std::vector<PurchaseItem>> PurchasesDao::getPurchaseItems(std::string purchaseId) {
  auto read = db().run({}, [id = std::move(purchaseId)](DatabaseSession& session) {
    return getPurchaseItemsOn(session, id);
  });
  co_return co_await std::move(read);
}

std::vector<PurchaseItem> PurchasesDao::getPurchaseItemsOn(DatabaseSession& session, const std::string& purchaseId) {
  return linesOf(session, purchaseId);
}

Task<std::vector<PurchaseItem>> PurchasesDao::getAllPurchaseItems() {
  auto read = db().purchaseItems().selectWhere();
  co_return rowsAs<PurchaseItem>(co_await std::move(read));
}

std::string PurchasesDao::createPurchaseOn(DatabaseSession& session, const std::vector<PurchaseItemInput>& items,
                                           const std::string& userId, const PurchaseDetails& details) {
  // The checks and the building of every row come before the savepoint opens, so a refusal up to
  // that point has nothing to roll back.
  checkPurchaseItems(session, items);
  // The id is drawn here instead of being left to the table's default, because the lines need it
  // as their purchase_id and the caller gets it back.
  std::string id = session.stamps().newId();
  // One clock reading serves both the purchase's created_at and the time passed to the stock step,
  // so the two cannot differ.
  const DateTime madeAt = session.stamps().now();
  const auto purchase = PurchasesCompanion::insert(totalOf(items), userId,
                                                   {.id = id,
                                                    .supplierId = details.supplierId,
                                                    .notes = details.notes,
                                                    .workingTurnId = details.workingTurnId,
                                                    .createdAt = madeAt});
  const ColumnValues purchaseRow = purchase.toColumns();
  checkIntegrity(purchasesTableInfo(), purchaseRow, /*inserting=*/true, [&] { return purchase.toString(); });
  const std::vector<ColumnValues> lines = lineColumns(id, items, session.stamps());
  const std::int64_t now = madeAt.secondsSinceEpoch();
  sqlite::Savepoint purchasing(session.connection(), "create_purchase");
  // The purchase goes in before its lines, so that each line's purchase_id already names a stored
  // row.
  insertRow(session, purchasesTableInfo(), purchaseRow);
  // lines[i] was built from items[i], so the two vectors must keep the same length and order.
  for (std::size_t i = 0; i < items.size(); ++i) {
    insertRow(session, purchaseItemsTableInfo(), lines[i]);
    if (const auto target = purchaseStockTarget(items[i].ingredientId, items[i].productId)) {
      addPurchasedStock(session, *target, items[i].quantity, items[i].unitaryPriceBuy, now);
    }
  }
  // Reached only when every insert and stock step has succeeded. An exception skips the release,
  // and the writes since the savepoint are not kept.
  purchasing.release();
  session.noteWrites(purchaseWrites());
  return id;
}

Task<std::string> PurchasesDao::createPurchase(std::vector<PurchaseItemInput> items, std::string userId,
                                               PurchaseDetails details) {
  auto job = [items = std::move(items), userId = std::move(userId),
              details = std::move(details)](DatabaseSession& session) {
    return createPurchaseOn(session, items, userId, details);
  };
  auto transaction = db().runInTransaction(purchaseWrites(), std::move(job));
  co_return co_await std::move(transaction);
}

Task<std::vector<PurchaseItem>> PurchasesDao::updatePurchase(std::string id, std::vector<PurchaseItemInput> items,
                                        std::optional<std::string> notes, std::optional<std::string> supplierId) {
  auto job = [id = std::move(id), items = std::move(items), notes = std::move(notes),
              supplierId = std::move(supplierId)](DatabaseSession& session) {
    return updatePurchaseOn(session, id, items, notes, supplierId);
  };
  auto transaction = db().runInTransaction(purchaseWrites(), std::move(job));
  co_return co_await std::move(transaction);
}

int PurchasesDao::deletePurchaseOn(DatabaseSession& session, const std::string& purchaseId) {
  // Must come before the deletes, since the quantities to take back are read from the stored
  // lines. For an unknown id there are no lines, no stock moves, and the result is 0.
  revertLines(session, linesOf(session, purchaseId));
  const sqlite::SqlValue key[] = {purchaseId};
  // Lines go before their purchase, so that no line is left pointing to a deleted row.
  session.execute("DELETE FROM purchase_items WHERE purchase_id = ?", key);
  const int deleted = session.execute("DELETE FROM purchases WHERE id = ?", key);
  session.noteWrites(purchaseWrites());
  return deleted;
}

std::vector<PurchaseItem> PurchasesDao::updatePurchaseOn(DatabaseSession& session, const std::string& id,
                                                         const std::vector<PurchaseItemInput>& items,
                                                         const std::optional<std::string>& notes,
                                                         const std::optional<std::string>& supplierId) {
  checkPurchaseItems(session, items);
  // Only these three columns are set; the ones left out are absent from the update and keep their
  // stored values.
  const PurchasesCompanion header{.supplierId = supplierId, .total = totalOf(items), .notes = notes};
  const ColumnValues headerColumns = header.toColumns();
  checkIntegrity(purchasesTableInfo(), headerColumns, /*inserting=*/false, [&] { return header.toString(); });
  const std::vector<ColumnValues> lines = lineColumns(id, items, session.stamps());
  // Read before the delete below, because these rows are both the old side of the stock comparison
  // and the return value.
  std::vector<PurchaseItem> replaced = linesOf(session, id);
  std::vector<PurchaseItemInput> oldLines;
  for (const PurchaseItem& line : replaced) oldLines.push_back(inputOf(line));
  const sqlite::SqlValue key[] = {id};
  session.execute("DELETE FROM purchase_items WHERE purchase_id = ?", key);
  updateRows(session, purchasesTableInfo(), headerColumns, "id = ?", key);
  for (const ColumnValues& line : lines) insertRow(session, purchaseItemsTableInfo(), line);
  // Works on the difference per target: going from 10 to 4 lowers stock by 6 and needs only 6
  // there, where taking back all 10 first could be refused. It can still refuse after the rows
  // above have changed, and there is no savepoint here, so the caller must run this in a
  // transaction.
  rebalancePurchasedStock(session, oldLines, items, session.stamps().now().secondsSinceEpoch());
  session.noteWrites(purchaseWrites());
  return replaced;
}

Task<int> PurchasesDao::deletePurchase(std::string purchaseId) {
  auto job = [id = std::move(purchaseId)](DatabaseSession& session) { return deletePurchaseOn(session, id); };
  auto transaction = db().runInTransaction(purchaseWrites(), std::move(job));
  co_return co_await std::move(transaction);
}

// A companion may carry only some columns, so an absent quantity or price is passed over and not
// treated as zero.
void PurchasesDao::checkLineValues(const PurchaseItemsCompanion& values) {
  if (values.quantity.present()) requirePositiveQuantity(values.quantity.value());
  if (values.unitaryPriceBuy.present()) requireUnitPrice(values.unitaryPriceBuy.value());
}

int PurchasesDao::deletePurchaseItemOn(DatabaseSession& session, const std::string& itemId) {
  const sqlite::SqlValue key[] = {itemId};
  const auto line = singleRowAs<PurchaseItem>(session.select("SELECT * FROM purchase_items WHERE id = ?", key));
  // Without the line there is no quantity to take back, so the call stops before any write and
  // notes no tables.
  if (!line) return 0;
  // A one-element list reuses the guarded decrement of a full delete; a refusal throws before the
  // line is deleted.
  revertLines(session, {*line});
  const int deleted = session.execute("DELETE FROM purchase_items WHERE id = ?", key);
  session.noteWrites(purchaseWrites());
  return deleted;
}

Task<int> PurchasesDao::deletePurchaseItem(std::string itemId) {
  auto job = [id = std::move(itemId)](DatabaseSession& session) { return deletePurchaseItemOn(session, id); };
  auto transaction = db().runInTransaction(purchaseWrites(), std::move(job));
  co_return co_await std::move(transaction);
}

// Goes straight to the shared upsert by id, without checkPurchaseItems or totalOf: the total is
// stored as the other terminal states it.
Task<void> PurchasesDao::upsertPurchase(PurchasesCompanion values) {
  auto upsert = upsertById(db(), db().purchases(), std::move(values), "upsertPurchase", /*inTransaction=*/true);
  co_await std::move(upsert);
}

Task<void> PurchasesDao::upsertPurchaseItem(PurchaseItemsCompanion values) {
  auto upsert =
      upsertById(db(), db().purchaseItems(), std::move(values), "upsertPurchaseItem", /*inTransaction=*/true);
  co_await std::move(upsert);
}

}  // namespace tarvex
