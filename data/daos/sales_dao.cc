// SPDX-License-Identifier: MIT
#include "data/daos/sales_dao.h"

#include <stdexcept>
#include <utility>

#include "data/daos/dao_rows.h"
#include "data/daos/steps/house_account.h"
#include "data/daos/steps/product_stock.h"
#include "data/database/maintenance/sale_line_times.h"
#include "data/sqlite/transaction.h"
#include "data/tables/table_writes.h"

namespace tarvex {
namespace {

// Stores, deletes and reads sales with their lines, and writes single rows as another terminal
// sent them. The static forms ending in On do the SQL on a session; the Task forms wrap them in a
// database job. A new sale is checked, stamped and turned into column values before its first
// insert, then the sale row goes in ahead of its lines. Deletion runs the other way: stock is
// given back from the lines, then the lines go, then the sale.
const TableSet kSaleDeletionWrites{"sales", "sale_items", "products", "ingredients"};

// Moves most strings and the breakdown out of `sale`, so the caller must not read those again. The
// lines and createdAt stay intact, because storeSaleOn still needs both afterwards.
SalesCompanion saleValues(const std::string& id, NewSale& sale) {
  SalesCompanion values = SalesCompanion::insert(
      sale.total, sale.amountPaid, sale.change, std::move(sale.workingTurnId),
      {.id = id,
       .subtotal = sale.subtotal,
       .discount = sale.discount,
       .discountType = std::move(sale.discountType),
       .discountValue = sale.discountValue,
       .taxRate = sale.taxRate,
       .taxAmount = sale.taxAmount,
       .paymentMethod = sale.paymentMethod,
       .evidence = std::move(sale.evidence),
       .currencyId = std::move(sale.currencyId),
       .exchangeRate = sale.exchangeRate,
       .customerId = std::move(sale.customerId),
       .servedByUserId = std::move(sale.servedByUserId),
       .taxBreakdown = std::move(sale.taxBreakdown)});
  if (sale.createdAt) values.createdAt = *sale.createdAt;
  return values;
}

// Empties the line's strings as well, so a line can be converted only once.
SaleItemsCompanion lineValues(const std::string& saleId, SaleLineInput& line) {
  return SaleItemsCompanion::insert(saleId, line.quantity, line.price, line.total,
                                    {.productId = std::optional<std::string>(std::move(line.productId)),
                                     .discountType = std::move(line.discountType),
                                     .discountValue = line.discountValue,
                                     .discountAmount = line.discountAmount});
}

// Checked as the table's own insert would, with the client defaults (a line's id) filled in.
ColumnValues checkedInsert(const TableInfo& table, ColumnValues columns, const std::function<std::string()>& text,
                           const RowStamps& stamps) {
  // The check comes before the defaults, so it judges the columns as the caller gave them. `text`
  // is a callable, so the row's description is built only if it is called for.
  checkIntegrity(table, columns, true, text);
  addClientDefaults(table, columns, stamps);
  return columns;
}

// A house-account sale charges nothing: total, amount paid and change are 0,
// everything else stays as passed.
void chargeNothing(ColumnValues& sale) {
  const TableInfo& table = salesTableInfo();
  const int charged[] = {table.columnIndex("total"), table.columnIndex("amount_paid"), table.columnIndex("change")};
  // Overwrites assignments already in the list and adds none, so a column that was not assigned
  // stays out of the insert.
  for (ColumnAssignment& assignment : sale) {
    for (int column : charged) {
      if (assignment.column == static_cast<std::size_t>(column)) assignment.value = 0.0;
    }
  }
}

}  // namespace

std::string SalesDao::createSaleOn(DatabaseSession& session, NewSale sale) {
  // Looked up before the sale is moved into storeSaleOn, which takes the answer as a flag so that
  // sellOn, having asked already, does not query twice.
  const bool houseAccount = isHouseAccountMethod(session, sale.paymentMethod);
  sqlite::Savepoint creating(session.connection(), "create_sale");
  std::string id = storeSaleOn(session, std::move(sale), houseAccount);
  creating.release();
  return id;
}

std::string SalesDao::storeSaleOn(DatabaseSession& session, NewSale sale, bool houseAccount) {
  // Judges the amounts as passed, even for the house account, whose zeros are set only later.
  requireSoundAmounts(sale);
  // Stamped no earlier than the latest sale: with the clock moved back, the
  // sales still list in the order they were made.
  if (!sale.createdAt) {
    // With the clock at 1000 and the latest sale at 1060 the stamp is 1060; at 1100 it is 1100. An
    // empty table counts as 0, so the clock wins. A createdAt given by the caller skips this and
    // may be older than the latest sale.
    const sqlite::SqlValue now[] = {session.stamps().now().secondsSinceEpoch()};
    const auto stamp = session.select("SELECT MAX(?, COALESCE((SELECT MAX(created_at) FROM sales), 0))", now);
    // The query has no outer FROM and so gives exactly one row, which makes front() valid even
    // without sales.
    sale.createdAt = DateTime::fromSeconds(std::get<std::int64_t>(stamp.front().at(0)));
  }
  std::string id = session.stamps().newId();
  const SalesCompanion saleRow = saleValues(id, sale);
  ColumnValues saleColumns =
      checkedInsert(salesTableInfo(), saleRow.toColumns(), [&] { return saleRow.toString(); }, session.stamps());
  // All lines are converted and checked before the first insert, so a line that fails its check
  // throws while nothing has been written yet.
  std::vector<ColumnValues> lineColumns;
  lineColumns.reserve(sale.items.size());
  for (SaleLineInput& line : sale.items) {
    const SaleItemsCompanion lineRow = lineValues(id, line);
    lineColumns.push_back(
        checkedInsert(saleItemsTableInfo(), lineRow.toColumns(), [&] { return lineRow.toString(); }, session.stamps()));
  }
  // Runs on the finished columns: subtotal, discount and tax keep the amounts passed, and only the
  // three charged columns become 0.
  if (houseAccount) chargeNothing(saleColumns);
  insertRow(session, salesTableInfo(), saleColumns);
  // The lines carry their sale's time from their own insert.
  const OwnColumnValue soldAt[] = {{kSaleLineTimeColumn, sale.createdAt->secondsSinceEpoch()}};
  // Inserting in list order is what lets getSaleItemsOn read the lines back in that order by
  // rowid.
  for (const ColumnValues& line : lineColumns) insertRow(session, saleItemsTableInfo(), line, InsertMode::plain, soldAt);
  return id;
}

Task<std::string> SalesDao::createSale(NewSale sale) {
  auto transaction = db().runInTransaction(
      {"sales", "sale_items"}, [sale = std::move(sale)](DatabaseSession& session) mutable {
        // The lambda is mutable so that the sale can be moved on; from a const capture this would
        // copy it.
        return createSaleOn(session, std::move(sale));
      });
  co_return co_await std::move(transaction);
}

int SalesDao::deleteSaleOn(DatabaseSession& session, const std::string& id) {
  const sqlite::SqlValue saleId[] = {id};
  // Comes before any write, so a refusal needs no undoing even when the caller's job goes on.
  if (!session.select("SELECT 1 FROM sale_returns WHERE sale_id = ? LIMIT 1", saleId).empty()) {
    throw Refusal(RefusalKind::saleHasReturns);
  }
  // Read before the DELETE below, since the rows are the only source of what goes back into stock.
  const auto lines = session.select(
      "SELECT product_id, quantity - returned_quantity AS unreturned FROM sale_items WHERE sale_id = ?", saleId);
  for (const auto& line : lines) {
    const auto* productId = std::get_if<std::string>(&line.at(0));
    const std::int64_t unreturned = std::get<std::int64_t>(line.at(1));
    // A line of 5 with 2 returned gives back 3; one with 5 of 5 returned gives 0 and is skipped,
    // as is a line whose product id is null.
    if (productId == nullptr || unreturned < 1) continue;
    restoreProductStock(session, *productId, unreturned);
  }
  session.execute("DELETE FROM sale_items WHERE sale_id = ?", saleId);
  // Counts the sale row alone, not its lines, so the answer is 0 when no sale has the id.
  const int deleted = session.execute("DELETE FROM sales WHERE id = ?", saleId);
  // Products and ingredients are in the set because restoring stock can write both.
  session.noteWrites(kSaleDeletionWrites);
  return deleted;
}

Task<int> SalesDao::deleteSale(std::string id) {
  auto transaction = db().runInTransaction(kSaleDeletionWrites, [id = std::move(id)](DatabaseSession& session) {
    return deleteSaleOn(session, id);
  });
  co_return co_await std::move(transaction);
}

std::optional<Sale> SalesDao::getSaleByIdOn(DatabaseSession& session, const std::string& id) {
  const sqlite::SqlValue key[] = {id};
  return singleRowAs<Sale>(session.select("SELECT * FROM sales WHERE id = ?", key));
}

Task<std::optional<Sale>> SalesDao::getSaleById(std::string id) { return runForKey(std::move(id), getSaleByIdOn); }

std::vector<SaleItem> SalesDao::getSaleItemsOn(DatabaseSession& session, const std::string& saleId) {
  const sqlite::SqlValue key[] = {saleId};
  return rowsAs<SaleItem>(session.select("SELECT * FROM sale_items WHERE sale_id = ? ORDER BY rowid", key));
}

Task<std::vector<SaleItem>> SalesDao::getSaleItems(std::string saleId) {
  return runForKey(std::move(saleId), getSaleItemsOn);
}

std::vector<SaleItem> SalesDao::getAllSaleItemsOn(DatabaseSession& session) {
  // No ORDER BY: callers must not rely on the order, unlike with getSaleItemsOn.
  return rowsAs<SaleItem>(session.select("SELECT * FROM sale_items"));
}

Task<std::vector<SaleItem>> SalesDao::getAllSaleItems() {
  auto read = db().run({}, [](DatabaseSession& session) { return getAllSaleItemsOn(session); });
  co_return co_await std::move(read);
}

std::string SalesDao::insertSaleOn(DatabaseSession& session, SalesCompanion values) {
  // Filled in here rather than left to the insert, because the id is also the return value.
  if (!values.id.present()) values.id = session.stamps().newId();
  insertCheckedOn(session, salesTableInfo(), values);
  return values.id.value();
}

Task<std::string> SalesDao::insertSale(SalesCompanion values) {
  // The table set is empty because the worker form notes the table it writes itself.
  auto insert = db().run({}, [values = std::move(values)](DatabaseSession& session) {
    return insertSaleOn(session, values);
  });
  co_return co_await std::move(insert);
}

int SalesDao::updateSaleOn(DatabaseSession& session, SalesCompanion values) {
  if (!values.id.present()) throw std::invalid_argument("updateSale needs the sale's id");
  const sqlite::SqlValue key[] = {values.id.value()};
  // The id only selects the row; it is taken out of the written columns.
  return updateCheckedOn(session, salesTableInfo(), withoutId(values), "id = ?", key);
}

Task<int> SalesDao::updateSale(SalesCompanion values) {
  // Repeats the worker form's check so that a missing id fails before a job is started.
  if (!values.id.present()) throw std::invalid_argument("updateSale needs the sale's id");
  auto update = db().run({}, [values = std::move(values)](DatabaseSession& session) {
    return updateSaleOn(session, values);
  });
  co_return co_await std::move(update);
}

void SalesDao::upsertSaleItemOn(DatabaseSession& session, const SaleItemsCompanion& values) {
  upsertByIdOn(session, saleItemsTableInfo(), values, "upsertSaleItem");
}

Task<void> SalesDao::upsertSaleItem(SaleItemsCompanion values) {
  // An incomplete row is rejected here, before the transaction is opened.
  checkWholeRowOf(saleItemsTableInfo(), values, "upsertSaleItem");
  auto upsert = db().runInTransaction({}, [values = std::move(values)](DatabaseSession& session) {
    upsertSaleItemOn(session, values);
  });
  co_await std::move(upsert);
}

// Removes the row only; unlike deleteSaleOn it calls no stock step and does not look for returns.
int SalesDao::deleteSaleItemOn(DatabaseSession& session, const std::string& id) {
  return deleteByIdOn(session, saleItemsTableInfo(), id);
}

Task<int> SalesDao::deleteSaleItem(std::string id) { return runForKey(std::move(id), deleteSaleItemOn); }

}  // namespace tarvex
