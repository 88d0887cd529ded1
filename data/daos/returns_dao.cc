// SPDX-License-Identifier: MIT
#include "data/daos/returns_dao.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "data/daos/dao_rows.h"
#include "data/daos/steps/cell_values.h"
#include "data/daos/steps/product_stock.h"
#include "data/daos/steps/sql_conditions.h"
#include "data/database/query_watcher.h"
#include "data/enums/enum_support.h"
#include "data/models/sale_edit_calculation.h"
#include "data/sqlite/transaction.h"
#include "data/tables/sale_items.h"
#include "data/tables/table_writes.h"

namespace tarvex {
namespace {

// Records returns of sold lines and keeps three things in step with them: product stock, each sale
// line's returned quantity and the sale's returned total. Creating a return goes through a
// savepoint into storeReturn, which takes the units back, works out the refund from the sale's
// amounts and then writes the rows. Deleting a return reads those rows and undoes the same three
// effects before removing them. Editing touches only the reason and notes, and the single-row
// upserts and item delete at the end do not adjust stock or totals. The remaining methods read
// returns as lists, summaries or streams that follow sale_returns.
const TableSet kReturnEffects{"sale_returns", "sale_return_items", "sales", "sale_items", "products", "ingredients"};

// Upper end of the clamp that deleteReturnOn applies to a line's returned quantity; the lower end
// is 0.
constexpr std::int64_t kMaxReturnedQuantity = 999999;

// What a return reads of its sale: what it charged and what it has refunded.
struct SaleAmounts {
  double total = 0.0;
  // Money refunded by earlier returns. The sale's total minus this is the most a new return may
  // refund.
  double returnedTotal = 0.0;
};

// A missing sale gives no value, which storeReturn treats differently from a sale whose amounts
// are zero.
std::optional<SaleAmounts> saleAmounts(DatabaseSession& session, const std::string& saleId) {
  const sqlite::SqlValue key[] = {saleId};
  const auto rows = session.select("SELECT total, returned_total FROM sales WHERE id = ?", key);
  if (rows.empty()) return std::nullopt;
  return SaleAmounts{.total = realOrZero(rows.front().at(0)), .returnedTotal = realOrZero(rows.front().at(1))};
}

// Takes the columns by value because the defaults are added to them after the check and before the
// insert.
void insertChecked(DatabaseSession& session, const TableInfo& table, ColumnValues columns,
                   const std::function<std::string()>& text) {
  checkIntegrity(table, columns, /*inserting=*/true, text);
  addClientDefaults(table, columns, session.stamps());
  insertRow(session, table, columns);
}

// Writes the final value, not an increment, so the caller must work it out from the quantity
// currently stored.
void setReturnedQuantity(DatabaseSession& session, const std::string& lineId, std::int64_t returned) {
  const sqlite::SqlValue args[] = {returned, lineId};
  session.execute("UPDATE sale_items SET returned_quantity = ? WHERE id = ?", args);
}

// The refund before rounding. Takes the units back into stock and onto the
// lines as it goes; `lines` keeps the running returned quantities, so an
// item that names a line already named in this call sees what is left of it.
double returnItems(DatabaseSession& session, std::vector<SaleItem>& lines, const std::vector<ReturnItemInput>& items,
                   double ratio) {
  double refund = 0.0;
  for (const ReturnItemInput& item : items) {
    // Any refusal in this loop can come after earlier items have already changed stock and lines;
    // the savepoint in createReturnOn is what takes those changes back.
    if (item.quantity < 1) throw Refusal(RefusalKind::returnQuantityNotPositive);
    // The search covers only the lines of the sale being returned, so an item that names a line of
    // another sale is refused as not found.
    const auto line = std::find_if(lines.begin(), lines.end(),
                                   [&](const SaleItem& candidate) { return candidate.id == item.saleItemId; });
    if (line == lines.end()) throw Refusal(RefusalKind::saleLineNotFound);
    // A line of 5 with 2 returned has 3 left. If one call names it twice with 2 each, the first
    // item passes and the second sees only 1 and is refused.
    const std::int64_t available = line->quantity - line->returnedQuantity;
    if (item.quantity > available) throw Refusal(RefusalKind::returnExceedsAvailable, {available});
    // A line without a product has no stock to restore, but it still counts as returned and is
    // refunded.
    if (line->productId) restoreProductStock(session, *line->productId, item.quantity);
    line->returnedQuantity += item.quantity;
    setReturnedQuantity(session, line->id, line->returnedQuantity);
    // The unit price comes from the line's own total, scaled by the ratio: a line of 3 units at
    // 30.00 with ratio 0.9 refunds 10 x 0.9 x 2 = 18.00 for 2 units. The check above leaves at
    // least one unit available, so with a returned quantity of 0 or more the divisor cannot be
    // zero.
    refund += line->total / static_cast<double>(line->quantity) * ratio * static_cast<double>(item.quantity);
  }
  return refund;
}

void storeReturn(DatabaseSession& session, const NewReturn& request) {
  const sqlite::SqlValue saleKey[] = {request.saleId};
  std::vector<SaleItem> lines = rowsAs<SaleItem>(session.select("SELECT * FROM sale_items WHERE sale_id = ? ORDER BY rowid", saleKey));
  // Read once, ahead of the writes. If the sale is missing, the ratio stays 1, the refund is not
  // capped and no returned total is updated.
  const std::optional<SaleAmounts> sale = saleAmounts(session, request.saleId);
  double lineTotals = 0.0;
  for (const SaleItem& line : lines) lineTotals += line.total;
  const double ratio = sale ? returnProrationRatio(lineTotals, sale->total) : 1.0;

  // Rounds the sum once, not each item: two items of 3.333 give 6.67, where rounding each one
  // first would give 6.66.
  double refund = saleEditRoundCents(returnItems(session, lines, request.items, ratio));
  if (sale) {
    // Keeps all returns together within what the sale charged: with a total of 90 and 80 already
    // refunded, a refund of 18 becomes 10.
    refund = std::min(refund, sale->total - sale->returnedTotal);
    // Written as a negated comparison because every comparison with NaN is false, so "refund <=
    // 0.0" would let it through. It also turns a negative remainder into 0.
    if (!(refund > 0.0)) refund = 0.0;  // also a refund that is not a number
  }

  const SaleReturnsCompanion row = SaleReturnsCompanion::insert(
      request.saleId, request.reason, request.userId, refund,
      {.id = request.id, .notes = request.notes, .createdAt = session.stamps().now()});
  // The return row goes in before its items, which refer to it by request.id.
  insertChecked(session, saleReturnsTableInfo(), row.toColumns(), [&] { return row.toString(); });
  // Each requested item gets its own row, even when two name the same line, so a later delete can
  // undo them one by one.
  for (const ReturnItemInput& item : request.items) {
    const SaleReturnItemsCompanion itemRow = SaleReturnItemsCompanion::insert(request.id, item.saleItemId, item.quantity);
    insertChecked(session, saleReturnItemsTableInfo(), itemRow.toColumns(), [&] { return itemRow.toString(); });
  }
  if (sale) {
    // Adds the refund after capping, the same amount that was stored on the return, so that
    // deleting the return can subtract exactly that.
    const sqlite::SqlValue args[] = {sale->returnedTotal + refund, request.saleId};
    session.execute("UPDATE sales SET returned_total = ? WHERE id = ?", args);
  }
}

int deleteReturnOn(DatabaseSession& session, const std::string& id) {
  const sqlite::SqlValue key[] = {id};
  const std::optional<SaleReturn> stored =
      singleRowAs<SaleReturn>(session.select("SELECT * FROM sale_returns WHERE id = ?", key));
  // A return that is already gone changes nothing, so deleting twice does not reverse the stock or
  // the totals twice.
  if (!stored) return 0;
  for (const SaleReturnItem& item :
       rowsAs<SaleReturnItem>(session.select("SELECT * FROM sale_return_items WHERE return_id = ?", key))) {
    const sqlite::SqlValue lineKey[] = {item.saleItemId};
    const auto line = session.select("SELECT product_id, returned_quantity FROM sale_items WHERE id = ?", lineKey);
    // The sale line no longer exists, so this item has no product or returned quantity to correct;
    // the others are still processed.
    if (line.empty()) continue;
    // The units leave the stock again: the restore with a negative amount is
    // the unguarded decrement, recipe included.
    if (const auto* productId = std::get_if<std::string>(&line.front().at(0))) {
      restoreProductStock(session, *productId, -item.quantity);
    }
    const std::int64_t returned = std::get<std::int64_t>(line.front().at(1)) - item.quantity;
    // The clamp keeps the column in range when the stored count is lower than the item's: 1
    // returned minus 2 gives -1, which is written as 0.
    setReturnedQuantity(session, item.saleItemId, std::clamp<std::int64_t>(returned, 0, kMaxReturnedQuantity));
  }
  const sqlite::SqlValue sale[] = {stored->total, stored->saleId};
  // Subtracts the refund stored on the return instead of working it out again, so later changes to
  // the sale's lines do not alter what is given back.
  session.execute("UPDATE sales SET returned_total = returned_total - ? WHERE id = ?", sale);
  return session.execute("DELETE FROM sale_returns WHERE id = ?", key);  // the items go by cascade
}

SqlConditions listConditions(const ReturnFilter& filter) {
  SqlConditions conditions = createdAtRange(filter.startDate, filter.endDate);
  // The column holds the reason as its enum name, so the filter binds that text and not a number.
  if (filter.reason) conditions.add("reason = ?", {std::string(enumName(*filter.reason))});
  if (filter.userId) conditions.add("user_id = ?", {*filter.userId});
  if (isGivenText(filter.searchQuery)) {
    const std::string pattern = containsPattern(*filter.searchQuery);
    conditions.add("(notes LIKE ? ESCAPE '\\' OR sale_id LIKE ? ESCAPE '\\' OR id LIKE ? ESCAPE '\\')", {pattern, pattern, pattern});
  }
  return conditions;
}

// Expects one row per reason with the columns r, t and c, and keeps their order in byReason. The
// overall figures are added up from the groups: 3 returns for 40 and 1 for 10 give 4 and 50.
ReturnsSummary summaryOf(const std::vector<sqlite::QueryRow>& rows) {
  ReturnsSummary summary;
  for (const auto& row : rows) {
    const sqlite::SqlValue& reason = row.at("r");
    const sqlite::SqlValue& count = row.at("c");
    // A NULL reason is reported as other, and a NULL count or total as 0, so std::get is not
    // called on an empty value.
    const ReturnReasonTotal entry{
        .count = sqlite::isNull(count) ? 0 : std::get<std::int64_t>(count),
        .reason = sqlite::isNull(reason) ? ReturnReason::other : returnReasonFromDbValue(std::get<std::string>(reason)),
        .total = realOrZero(row.at("t"))};
    summary.count += entry.count;
    summary.totalReturns += entry.total;
    summary.byReason.push_back(entry);
  }
  return summary;
}

}  // namespace

// Spreads the difference between the lines' sum and the sale's total over all lines: lines of 100
// on a sale charged at 90 give 0.9. A sum of zero, below zero or NaN gives 1.0, which avoids the
// division and leaves line prices as they are.
double returnProrationRatio(double lineTotalsSum, double saleTotal) noexcept {
  return lineTotalsSum > 0.0 ? saleTotal / lineTotalsSum : 1.0;
}

// Uses the id already in the request, so the caller has to supply one. The savepoint makes the
// return all or nothing even when the surrounding job catches the refusal and goes on.
void ReturnsDao::createReturnOn(DatabaseSession& session, const NewReturn& request) {
  sqlite::Savepoint returning(session.connection(), "create_return");
  storeReturn(session, request);
  returning.release();
  session.noteWrites(kReturnEffects);
}

Task<std::string> ReturnsDao::createReturn(std::string saleId, std::vector<ReturnItemInput> items, ReturnReason reason,
                                           std::optional<std::string> notes, std::string userId) {
  // Refused before an id is drawn or a transaction starts. The check is made here and not in
  // createReturnOn.
  if (items.empty()) throw Refusal(RefusalKind::nothingToReturn);
  NewReturn request{.id = db().stamps().newId(),
                    .saleId = std::move(saleId),
                    .items = std::move(items),
                    .reason = reason,
                    .notes = std::move(notes),
                    .userId = std::move(userId)};
  // Copied out first, because the request is moved into the job below and the id is still needed
  // for the result.
  std::string id = request.id;
  auto transaction = db().runInTransaction(
      kReturnEffects, [request = std::move(request)](DatabaseSession& session) { createReturnOn(session, request); });
  co_await std::move(transaction);
  co_return id;
}

int ReturnsDao::deleteSaleReturnOn(DatabaseSession& session, const std::string& id) {
  const int deleted = deleteReturnOn(session, id);
  session.noteWrites(kReturnEffects);
  return deleted;
}

Task<int> ReturnsDao::deleteSaleReturn(std::string id) {
  auto transaction = db().runInTransaction(
      kReturnEffects, [id = std::move(id)](DatabaseSession& session) { return deleteSaleReturnOn(session, id); });
  co_return co_await std::move(transaction);
}

Task<int> ReturnsDao::updateReturn(std::string id, std::optional<std::string> notes, ReturnReason reason) {
  // A single UPDATE is the only write, so this uses run and not runInTransaction as the paths with
  // several writes do.
  auto update = db().run({"sale_returns"}, [id = std::move(id), notes = std::move(notes), reason](
                                               DatabaseSession& session) { return updateReturnOn(session, id, notes, reason); });
  co_return co_await std::move(update);
}

int ReturnsDao::updateReturnOn(DatabaseSession& session, const std::string& id,
                               const std::optional<std::string>& notes, ReturnReason reason) {
  // Only the reason and notes are set. The refund, items and stock stay as recorded; changing
  // those takes a delete and a new return.
  const SaleReturnsCompanion values{.reason = reason, .notes = notes};
  const ColumnValues columns = values.toColumns();
  checkIntegrity(saleReturnsTableInfo(), columns, false, [&] { return values.toString(); });
  const sqlite::SqlValue key[] = {id};
  const int changed = updateRows(session, saleReturnsTableInfo(), columns, "id = ?", key);
  session.noteWrites({"sale_returns"});
  return changed;
}

Task<std::optional<SaleReturnWithItems>> ReturnsDao::getReturnWithItems(std::string id) {
  // The return type is spelled out because the lambda returns both std::nullopt and a
  // SaleReturnWithItems, from which no single type can be deduced.
  auto read = db().run({}, [id = std::move(id)](DatabaseSession& session) -> std::optional<SaleReturnWithItems> {
    const sqlite::SqlValue key[] = {id};
    std::optional<SaleReturn> stored =
        singleRowAs<SaleReturn>(session.select("SELECT * FROM sale_returns WHERE id = ?", key));
    if (!stored) return std::nullopt;
    return SaleReturnWithItems{
        .saleReturn = std::move(*stored),
        .items = rowsAs<SaleReturnItem>(session.select("SELECT * FROM sale_return_items WHERE return_id = ?", key))};
  });
  co_return co_await std::move(read);
}

std::vector<SaleReturnItem> ReturnsDao::getReturnItemsOn(DatabaseSession& session, const std::string& returnId) {
  const sqlite::SqlValue key[] = {returnId};
  return rowsAs<SaleReturnItem>(session.select("SELECT * FROM sale_return_items WHERE return_id = ?", key));
}

Task<std::vector<SaleReturnItem>> ReturnsDao::getReturnItems(std::string returnId) {
  return runForKey(std::move(returnId), getReturnItemsOn);
}

Task<std::vector<SaleReturnItem>> ReturnsDao::getAllReturnItems() {
  auto read = db().saleReturnItems().selectWhere();
  co_return rowsAs<SaleReturnItem>(co_await std::move(read));
}

std::vector<SaleReturn> ReturnsDao::getAllReturnsOn(DatabaseSession& session) {
  // An empty filter adds no conditions, so the full list shares its query and newest-first order
  // with the filtered one.
  return returnsMatchingOn(session, ReturnFilter{});
}

Task<std::vector<SaleReturn>> ReturnsDao::getAllReturns() {
  auto read = db().run({}, [](DatabaseSession& session) { return getAllReturnsOn(session); });
  co_return co_await std::move(read);
}

std::vector<SaleReturn> ReturnsDao::returnsMatchingOn(DatabaseSession& session, const ReturnFilter& filter) {
  const SqlConditions conditions = listConditions(filter);
  return rowsAs<SaleReturn>(
      session.select(conditions.statement("SELECT * FROM sale_returns", " ORDER BY created_at DESC"), conditions.args));
}

Stream<std::vector<SaleReturn>> ReturnsDao::watchAllReturns(ReturnFilter filter) {
  // The filter moves into the callback, which outlives this call and runs again when sale_returns
  // changes.
  return watchQuery<std::vector<SaleReturn>>(db(), {"sale_returns"}, [filter = std::move(filter)](
                                                                         DatabaseSession& session) {
    return returnsMatchingOn(session, filter);
  });
}

ReturnsSummary ReturnsDao::returnsSummaryOn(DatabaseSession& session, std::optional<DateTime> startDate,
                                            std::optional<DateTime> endDate) {
  const SqlConditions conditions = createdAtRange(startDate, endDate);
  // SUM over a group whose totals are all NULL is NULL, hence the COALESCE. Grouping and sorting
  // use the aliases, so the reason with the largest refunds comes first.
  return summaryOf(session.select(
      conditions.statement("SELECT reason AS r, COALESCE(SUM(total), 0) AS t, COUNT(*) AS c FROM sale_returns",
                           " GROUP BY r ORDER BY t DESC"),
      conditions.args));
}

Stream<ReturnsSummary> ReturnsDao::watchReturnsSummary(std::optional<DateTime> startDate,
                                                       std::optional<DateTime> endDate) {
  return watchQuery<ReturnsSummary>(db(), {"sale_returns"}, [startDate, endDate](DatabaseSession& session) {
    return returnsSummaryOn(session, startDate, endDate);
  });
}

void ReturnsDao::upsertSaleReturnOn(DatabaseSession& session, const SaleReturnsCompanion& values) {
  upsertByIdOn(session, saleReturnsTableInfo(), values, "upsertSaleReturn");
}

void ReturnsDao::upsertSaleReturnItemOn(DatabaseSession& session, const SaleReturnItemsCompanion& values) {
  upsertByIdOn(session, saleReturnItemsTableInfo(), values, "upsertSaleReturnItem");
}

// Removes only the item's row. Unlike deleteReturnOn, it gives back no units and leaves the sale
// line's returned quantity and the return's total unchanged.
int ReturnsDao::deleteSaleReturnItemOn(DatabaseSession& session, const std::string& id) {
  return deleteByIdOn(session, saleReturnItemsTableInfo(), id);
}

Task<void> ReturnsDao::upsertSaleReturn(SaleReturnsCompanion values) {
  // Checked before the transaction is requested, so a row that fails here never reaches the
  // database.
  checkWholeRowOf(saleReturnsTableInfo(), values, "upsertSaleReturn");
  auto upsert = db().runInTransaction({}, [values = std::move(values)](DatabaseSession& session) {
    upsertSaleReturnOn(session, values);
  });
  co_await std::move(upsert);
}

Task<void> ReturnsDao::upsertSaleReturnItem(SaleReturnItemsCompanion values) {
  checkWholeRowOf(saleReturnItemsTableInfo(), values, "upsertSaleReturnItem");
  auto upsert = db().runInTransaction({}, [values = std::move(values)](DatabaseSession& session) {
    upsertSaleReturnItemOn(session, values);
  });
  co_await std::move(upsert);
}

Task<int> ReturnsDao::deleteSaleReturnItem(std::string id) { return runForKey(std::move(id), deleteSaleReturnItemOn); }

}  // namespace tarvex
