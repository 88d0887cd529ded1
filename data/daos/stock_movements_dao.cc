// SPDX-License-Identifier: MIT
#include "data/daos/stock_movements_dao.h"

#include <utility>

#include "data/daos/dao_rows.h"
#include "data/daos/steps/entity_stock.h"
#include "data/daos/steps/sql_conditions.h"
#include "data/database/query_watcher.h"
#include "data/enums/enum_support.h"
#include "data/sqlite/transaction.h"
#include "data/tables/table_writes.h"

namespace tarvex {
namespace {

// What a movement does to the stock.
double signedDelta(MovementType type, double quantity) { return type == MovementType::out ? -quantity : quantity; }

// Builds the history's SELECT from the conditions present. A filter with a start date and a type
// gives "SELECT * FROM stock_movements WHERE created_at >= ? AND movement_type = ? ORDER BY
// created_at DESC", with the seconds bound first and the type's name second.
BoundStatement movementListQuery(const StockMovementFilter& filter) {
  SqlConditions conditions = createdAtRange(filter.startDate, filter.endDate);
  if (filter.movementType) conditions.add("movement_type = ?", {std::string(enumName(*filter.movementType))});
  // The move picks the overload of bound that hands the values over instead of copying them. The
  // tail starts with a blank because statement() puts none before it.
  return std::move(conditions).bound("SELECT * FROM stock_movements", " ORDER BY created_at DESC");
}

}  // namespace

std::string StockMovementsDao::registerMovementOn(DatabaseSession& session, const std::string& entityId,
                                                 StockEntityType entityType, MovementType movementType,
                                                 double quantity, const std::string& userId,
                                                 const std::optional<std::string>& reason,
                                                 const std::optional<std::string>& workingTurnId) {
  std::string id = session.stamps().newId();
  const StockMovementsCompanion movement = StockMovementsCompanion::insert(
      entityType, entityId, movementType, quantity, userId, {.id = id, .reason = reason, .workingTurnId = workingTurnId});
  const TableInfo& info = stockMovementsTableInfo();
  const ColumnValues row = movement.toColumns();
  // Runs before the savepoint opens, so values that fail the check throw with nothing written.
  checkIntegrity(info, row, /*inserting=*/true, [&] { return movement.toString(); });
  // Ties the inserted row to the stock change: the throw below leaves before release(), so the row
  // does not stay without its effect on the stock.
  sqlite::Savepoint moving(session.connection(), "register_movement");
  insertRow(session, info, row);
  // An "out" of 3 arrives as -3, an "in_" of 3 as 3 and an adjustment of -2 as -2. False means the
  // change was refused.
  if (!applyEntityStockDelta(session, entityType, entityId, signedDelta(movementType, quantity))) {
    throw insufficientStockError(entityType, entityId);
  }
  moving.release();
  session.noteWrites({"stock_movements", std::string(stockTableName(entityType))});
  return id;
}

Task<std::string> StockMovementsDao::registerMovement(std::string entityId, StockEntityType entityType,
                                                     MovementType movementType, double quantity, std::string userId,
                                                     std::optional<std::string> reason,
                                                     std::optional<std::string> workingTurnId) {
  // Captures copies, so the job owns its values whenever it comes to run.
  auto job = [=](DatabaseSession& session) {
    return registerMovementOn(session, entityId, entityType, movementType, quantity, userId, reason, workingTurnId);
  };
  // Names the same two tables that registerMovementOn notes: the ledger and the one stock table of
  // this entity type.
  auto transaction =
      db().runInTransaction({"stock_movements", std::string(stockTableName(entityType))}, std::move(job));
  co_return co_await std::move(transaction);
}

int StockMovementsDao::deleteMovementOn(DatabaseSession& session, const std::string& id) {
  const sqlite::SqlValue key[] = {id};
  const auto stored = singleRowAs<StockMovement>(session.select("SELECT * FROM stock_movements WHERE id = ?", key));
  if (!stored) return 0;
  // The negated delta undoes the movement: a stored "out" of 5 had the delta -5 and gives back 5,
  // while an "in_" of 5 takes 5 away.
  const double reverse = -signedDelta(stored->movementType, stored->quantity);
  // The stock goes before the DELETE, so a refusal throws while the movement is still there. No
  // savepoint is opened here; undoing a job's other writes is left to its transaction.
  if (!applyEntityStockDelta(session, stored->entityType, stored->entityId, reverse)) {
    throw Refusal(RefusalKind::movementReversalRefused);
  }
  const int deleted = session.execute("DELETE FROM stock_movements WHERE id = ?", key);
  session.noteWrites({"stock_movements", std::string(stockTableName(stored->entityType))});
  return deleted;
}

Task<int> StockMovementsDao::deleteMovement(std::string id) {
  auto job = [id = std::move(id)](DatabaseSession& session) { return deleteMovementOn(session, id); };
  // Which stock table changes is known only once the job has read the movement, so both are named
  // up front.
  auto transaction = db().runInTransaction({"stock_movements", "products", "ingredients"}, std::move(job));
  co_return co_await std::move(transaction);
}

Task<void> StockMovementsDao::upsertMovement(StockMovementsCompanion values) {
  auto upsert = upsertById(db(), db().stockMovements(), std::move(values), "upsertMovement", /*inTransaction=*/true);
  co_await std::move(upsert);
}

Stream<std::vector<StockMovement>> StockMovementsDao::watchAllMovements(StockMovementFilter filter) {
  // The filter moves into the reader, which needs it again each time the query is re-run.
  return watchQuery<std::vector<StockMovement>>(
      db(), {"stock_movements"},
      [filter = std::move(filter)](DatabaseSession& session) { return watchAllMovementsOn(session, filter); });
}

std::vector<StockMovement> StockMovementsDao::watchAllMovementsOn(DatabaseSession& session,
                                                                  const StockMovementFilter& filter) {
  const BoundStatement query = movementListQuery(filter);
  return rowsAs<StockMovement>(session.select(query.sql, query.args));
}

Task<std::vector<StockMovement>> StockMovementsDao::getAllMovements() {
  // The table list is empty because the job only reads.
  auto read = db().run({}, getAllMovementsOn);
  co_return co_await std::move(read);
}

std::vector<StockMovement> StockMovementsDao::getAllMovementsOn(DatabaseSession& session) {
  return rowsAs<StockMovement>(session.select("SELECT * FROM stock_movements"));
}

Task<std::optional<StockMovement>> StockMovementsDao::getMovementById(std::string id) {
  auto read = selectById(db().stockMovements(), std::move(id));
  co_return co_await std::move(read);
}

}  // namespace tarvex
