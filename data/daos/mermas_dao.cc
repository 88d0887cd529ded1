// SPDX-License-Identifier: MIT
#include "data/daos/mermas_dao.h"

#include <stdexcept>
#include <utility>

#include "data/daos/dao_rows.h"
#include "data/daos/steps/cell_values.h"
#include "data/daos/steps/entity_stock.h"
#include "data/daos/steps/sql_conditions.h"
#include "data/database/query_watcher.h"
#include "data/enums/enum_support.h"
#include "data/enums/movement_type.h"
#include "data/tables/stock_movements.h"
#include "data/tables/table_writes.h"
#include "data/validation/number_rules.h"

namespace tarvex {
namespace {

// Everything an edit or a delete may touch. Both stock tables are named because the stored
// record's entity type is unknown until the job reads it, and an edit may move the record from a
// product to an ingredient.
const TableSet kStockTables{"mermas", "stock_movements", "products", "ingredients"};

// The reason a waste record's movement carries in the ledger.
std::string movementReason(MermaReason reason) { return "Merma: " + label(reason); }

// The ledger row of a waste record: the record's id, an "out" of its quantity.
StockMovementsCompanion wasteMovement(const std::string& id, StockEntityType entityType, std::string entityId,
                                      MermaReason reason, double quantity, std::string userId,
                                      std::optional<std::string> workingTurnId) {
  // The movement takes the record's own id. That shared id is the only link between the two rows,
  // and every lookup and delete of a ledger row here depends on it. The quantity stays positive;
  // the movement type carries the direction.
  return StockMovementsCompanion::insert(
      entityType, std::move(entityId), MovementType::out, quantity, std::move(userId),
      {.id = id, .reason = std::optional<std::string>(movementReason(reason)), .workingTurnId = std::move(workingTurnId)});
}

// Checks the row as a full insert and returns its columns, so a caller can finish validating
// before its first write.
ColumnValues checkedInsert(const StockMovementsCompanion& movement) {
  ColumnValues row = movement.toColumns();
  checkIntegrity(stockMovementsTableInfo(), row, /*inserting=*/true, [&] { return movement.toString(); });
  return row;
}

// Removes the record's ledger row, the one under its id.
void deleteMovementForMerma(DatabaseSession& session, const std::string& mermaId) {
  const sqlite::SqlValue key[] = {mermaId};
  session.execute("DELETE FROM stock_movements WHERE id = ?", key);
}

// Both enum filters compare with the stored enum names. An empty search text adds no condition; a
// given one is looked for in the description and in the stored reason name.
BoundStatement mermaListQuery(const MermaFilter& filter) {
  SqlConditions conditions = createdAtRange(filter.startDate, filter.endDate);
  if (filter.reason) conditions.add("reason = ?", {std::string(enumName(*filter.reason))});
  if (filter.entityType) conditions.add("entity_type = ?", {std::string(enumName(*filter.entityType))});
  if (!filter.searchQuery.empty()) {
    const std::string pattern = containsPattern(filter.searchQuery);
    // The parentheses keep the OR together, so a match in the reason still has to meet the date,
    // reason and entity conditions.
    conditions.add("(description LIKE ? ESCAPE '\\' OR reason LIKE ? ESCAPE '\\')", {pattern, pattern});
  }
  return std::move(conditions).bound("SELECT * FROM mermas", " ORDER BY created_at DESC");
}

}  // namespace

Task<std::string> MermasDao::createMerma(StockEntityType entityType, std::string entityId, MermaReason reason,
                                         double quantity, std::string userId, std::optional<std::string> description,
                                         std::optional<std::string> workingTurnId) {
  // Copies every argument, because the job runs on the worker and must own what it uses.
  auto job = [=](DatabaseSession& session) {
    return createMermaOn(session, entityType, entityId, reason, quantity, userId, description, workingTurnId);
  };
  // Names only the stock table of the given type: a new record touches one entity, unlike an edit.
  auto transaction = db().runInTransaction(
      {"mermas", "stock_movements", std::string(stockTableName(entityType))}, std::move(job));
  co_return co_await std::move(transaction);
}

// Writes the waste record, its ledger row and the stock decrease as one unit, and returns the id
// that both rows share. It opens no transaction, so the caller has to supply one: the stock is
// checked last, after both inserts.
std::string MermasDao::createMermaOn(DatabaseSession& session, StockEntityType entityType, const std::string& entityId,
                                     MermaReason reason, double quantity, const std::string& userId,
                                     const std::optional<std::string>& description,
                                     const std::optional<std::string>& workingTurnId) {
  // Comes first, so a bad quantity or an entity that does not exist is turned down before an id is
  // made or a row written.
  checkWasteOn(session, entityType, entityId, quantity);
  std::string id = session.stamps().newId();
  const MermasCompanion merma = MermasCompanion::insert(
      entityType, entityId, reason, quantity, userId,
      {.id = id, .description = description, .workingTurnId = workingTurnId, .createdAt = session.stamps().now()});
  ColumnValues mermaRow = merma.toColumns();
  checkIntegrity(mermasTableInfo(), mermaRow, /*inserting=*/true, [&] { return merma.toString(); });
  // Built and checked before the record is inserted, so an invalid movement fails while nothing
  // has been written.
  const ColumnValues movementRow =
      checkedInsert(wasteMovement(id, entityType, entityId, reason, quantity, userId, workingTurnId));
  insertRow(session, mermasTableInfo(), mermaRow);
  insertRow(session, stockMovementsTableInfo(), movementRow);
  // The decrease doubles as the stock check: with 3 in stock, a waste of 5 changes nothing and
  // returns false. The throw then relies on the surrounding transaction to take back the two
  // inserted rows.
  if (!applyEntityStockDelta(session, entityType, entityId, -quantity)) throw insufficientStockError(entityType, entityId);
  session.noteWrites({"mermas", "stock_movements", std::string(stockTableName(entityType))});
  return id;
}

Task<Merma> MermasDao::updateMerma(std::string id, StockEntityType entityType, std::string entityId,
                                  MermaReason reason, double quantity, std::optional<std::string> description) {
  // Checks the values before a transaction is opened. The result is dropped because updateMermaOn,
  // which can also be called directly, repeats the check and uses the columns.
  checkMermaChanges(entityType, entityId, reason, quantity, description);
  auto job = [=](DatabaseSession& session) {
    return updateMermaOn(session, id, entityType, entityId, reason, quantity, description);
  };
  auto transaction = db().runInTransaction(kStockTables, std::move(job));
  co_return co_await std::move(transaction);
}

// Builds the value set of an edit and checks it as an update, so the columns it leaves out (user,
// working turn and creation time among them) are not demanded and keep their stored values.
MermasCompanion MermasDao::checkMermaChanges(StockEntityType entityType, const std::string& entityId,
                                             MermaReason reason, double quantity,
                                             const std::optional<std::string>& description) {
  requirePositiveQuantity(quantity);
  MermasCompanion changes{
      .entityType = entityType, .entityId = entityId, .reason = reason, .quantity = quantity, .description = description};
  checkIntegrity(mermasTableInfo(), changes.toColumns(), /*inserting=*/false, [&] { return changes.toString(); });
  return changes;
}

// Replaces a record's values, its ledger row and its effect on the stock. Needs the caller's
// transaction: a refusal for lack of stock comes after the old quantity has already been returned.
Merma MermasDao::updateMermaOn(DatabaseSession& session, const std::string& id, StockEntityType entityType,
                               const std::string& entityId, MermaReason reason, double quantity,
                               const std::optional<std::string>& description) {
  const ColumnValues changed = checkMermaChanges(entityType, entityId, reason, quantity, description).toColumns();
  // Read before anything changes, since the old entity and quantity are needed to undo the earlier
  // decrease, and the user and working turn for the new ledger row.
  const std::optional<Merma> stored = selectMerma(session, id);
  if (!stored) throw Refusal(RefusalKind::mermaNotFound, {id});
  checkWasteOn(session, entityType, entityId, quantity);
  // The old quantity goes back first, so the new one is taken from the stock
  // as it would stand without this record.
  incrementEntityStock(session, stored->entityType, stored->entityId, stored->quantity);
  // With 2 in stock and an edit from 5 to 6, returning 5 gives 7 and taking 6 leaves 1; taking 6
  // straight from 2 would be refused. When the edit names another entity, the old one keeps what
  // was returned and the new one must cover the whole quantity.
  if (!applyEntityStockDelta(session, entityType, entityId, -quantity)) {
    throw insufficientStockError(entityType, entityId);
  }
  const sqlite::SqlValue key[] = {id};
  updateRows(session, mermasTableInfo(), changed, "id = ?", key);
  // The ledger row is replaced, not edited. The delete has to come first because the new row uses
  // the same id.
  deleteMovementForMerma(session, id);
  insertRow(session, stockMovementsTableInfo(),
            checkedInsert(wasteMovement(id, entityType, entityId, reason, quantity, stored->userId,
                                        stored->workingTurnId)));
  session.noteWrites(kStockTables);
  // This is the record as it was read before the update, so the caller receives the old values.
  return *stored;
}

std::optional<Merma> MermasDao::selectMerma(DatabaseSession& session, const std::string& id) {
  const sqlite::SqlValue key[] = {id};
  return singleRowAs<Merma>(session.select("SELECT * FROM mermas WHERE id = ?", key));
}

// Looks at the quantity first, which needs no database read, then requires the entity to exist. It
// does not look at the amount in stock; that is left to the decrease itself.
void MermasDao::checkWasteOn(DatabaseSession& session, StockEntityType entityType, const std::string& entityId,
                             double quantity) {
  requirePositiveQuantity(quantity);
  requireStockEntity(session, entityType, entityId);
}

// Rebuilds the ledger row from a record and leaves the stock alone. Calling it again is harmless
// to the ledger's count, because the earlier row under the same id is removed first.
void MermasDao::writeMovementOn(DatabaseSession& session, const Merma& record) {
  StockMovementsCompanion movement = wasteMovement(record.id, record.entityType, record.entityId, record.reason,
                                                   record.quantity, record.userId, record.workingTurnId);
  // Sets the record's own time, so a movement written later still sits at the moment of the waste
  // in the ledger.
  movement.createdAt = record.createdAt;
  // Checked before the delete, so a record that fails validation leaves its existing movement in
  // place.
  const ColumnValues row = checkedInsert(movement);
  deleteMovementForMerma(session, record.id);
  insertRow(session, stockMovementsTableInfo(), row);
  session.noteWrites({"stock_movements"});
}

// Removes the ledger row only, without returning stock. Besides the id, the row must be an "out"
// created within a second of the record: for a record at second 1000, BETWEEN accepts 999, 1000
// and 1001. A row under that id that differs in type or time stays.
void MermasDao::deleteRecordMovementOn(DatabaseSession& session, const Merma& record) {
  const std::int64_t at = record.createdAt.secondsSinceEpoch();
  const sqlite::SqlValue args[] = {record.id, at - 1, at + 1};
  session.execute("DELETE FROM stock_movements WHERE id = ? AND movement_type = 'out' AND created_at BETWEEN ? AND ?",
                  args);
  session.noteWrites({"stock_movements"});
}

// Returns the wasted quantity to the stock and removes the ledger row and the record. An unknown
// id returns 0 before any write, so deleting twice does not return the stock twice. The record
// must be read first, as it alone says what to give back and to which entity.
int MermasDao::deleteMermaOn(DatabaseSession& session, const std::string& id) {
  const std::optional<Merma> stored = selectMerma(session, id);
  if (!stored) return 0;
  incrementEntityStock(session, stored->entityType, stored->entityId, stored->quantity);
  deleteMovementForMerma(session, id);
  const sqlite::SqlValue key[] = {id};
  const int deleted = session.execute("DELETE FROM mermas WHERE id = ?", key);
  session.noteWrites(kStockTables);
  return deleted;
}

// Runs all the steps in one transaction, so the stock cannot be returned while the record
// survives.
Task<int> MermasDao::deleteMerma(std::string id) {
  auto job = [id = std::move(id)](DatabaseSession& session) { return deleteMermaOn(session, id); };
  auto transaction = db().runInTransaction(kStockTables, std::move(job));
  co_return co_await std::move(transaction);
}

Task<void> MermasDao::upsertMerma(MermasCompanion values) {
  auto upsert = upsertById(db(), db().mermas(), std::move(values), "upsertMerma");
  co_await std::move(upsert);
}

Task<std::optional<Merma>> MermasDao::getMermaById(std::string id) {
  auto read = selectById(db().mermas(), std::move(id));
  co_return co_await std::move(read);
}

Task<std::optional<MermaWithMovement>> MermasDao::getMermaWithMovement(std::string id) {
  return runForKey(std::move(id), getMermaWithMovementOn);
}

// A missing record gives nothing at all, whereas a record without a ledger row is still returned,
// with its movement empty.
std::optional<MermaWithMovement> MermasDao::getMermaWithMovementOn(DatabaseSession& session, const std::string& id) {
  std::optional<Merma> record = selectMerma(session, id);
  if (!record) return std::nullopt;
  const sqlite::SqlValue key[] = {id};
  return MermaWithMovement{std::move(*record),
                           singleRowAs<StockMovement>(session.select("SELECT * FROM stock_movements WHERE id = ?", key))};
}

Task<std::vector<Merma>> MermasDao::getAllMermas() {
  auto read = db().run({}, getAllMermasOn);
  co_return co_await std::move(read);
}

std::vector<Merma> MermasDao::getAllMermasOn(DatabaseSession& session) {
  // Times are whole seconds, so several records can share one; the id breaks the tie and keeps the
  // order the same between reads.
  return rowsAs<Merma>(session.select("SELECT * FROM mermas ORDER BY created_at DESC, id DESC"));
}

// The closure owns the filter and builds the query from it at each evaluation, so the stream keeps
// the conditions it was opened with.
Stream<std::vector<Merma>> MermasDao::watchAllMermas(MermaFilter filter) {
  return watchQuery<std::vector<Merma>>(db(), {"mermas"}, [filter = std::move(filter)](DatabaseSession& session) {
    return watchAllMermasOn(session, filter);
  });
}

std::vector<Merma> MermasDao::watchAllMermasOn(DatabaseSession& session, const MermaFilter& filter) {
  const BoundStatement query = mermaListQuery(filter);
  return rowsAs<Merma>(session.select(query.sql, query.args));
}

Stream<std::vector<MermaReasonTotal>> MermasDao::watchMermasByReason(std::optional<DateTime> startDate,
                                                                     std::optional<DateTime> endDate) {
  return watchQuery<std::vector<MermaReasonTotal>>(db(), {"mermas"}, [startDate, endDate](DatabaseSession& session) {
    return watchMermasByReasonOn(session, startDate, endDate);
  });
}

// One entry per stored reason within the optional bounds, largest quantity first. Quantities of 2
// and 3 under one reason give a total of 5 and a count of 2. Reasons without records do not
// appear.
std::vector<MermaReasonTotal> MermasDao::watchMermasByReasonOn(DatabaseSession& session,
                                                               std::optional<DateTime> startDate,
                                                               std::optional<DateTime> endDate) {
  const BoundStatement query =
      createdAtRange(startDate, endDate)
          .bound("SELECT reason AS r, COALESCE(SUM(quantity), 0) AS t, COUNT(*) AS c FROM mermas",
                 " GROUP BY r ORDER BY t DESC");
  std::vector<MermaReasonTotal> totals;
  for (const auto& row : session.select(query.sql, query.args)) {
    const sqlite::SqlValue& name = row.at("r");
    const sqlite::SqlValue& count = row.at("c");
    // Fields are converted one by one: a null reason is reported as `other`, and a stored name is
    // mapped back to its enum value.
    totals.push_back(MermaReasonTotal{
        .count = sqlite::isNull(count) ? 0 : std::get<std::int64_t>(count),
        .reason = sqlite::isNull(name) ? MermaReason::other : mermaReasonFromDbValue(std::get<std::string>(name)),
        .total = realOrZero(row.at("t"))});
  }
  return totals;
}

Stream<std::vector<MermaDayTotal>> MermasDao::watchMermasByDay(std::optional<DateTime> startDate,
                                                               std::optional<DateTime> endDate) {
  return watchQuery<std::vector<MermaDayTotal>>(db(), {"mermas"}, [startDate, endDate](DatabaseSession& session) {
    return watchMermasByDayOn(session, startDate, endDate);
  });
}

// Groups by the device's local day, not the UTC day. At two hours ahead of UTC, a record at second
// 82800 (23:00 UTC on 1 January 1970) counts under 2 January. Days without records are absent, so
// a chart has to fill the gaps itself.
std::vector<MermaDayTotal> MermasDao::watchMermasByDayOn(DatabaseSession& session, std::optional<DateTime> startDate,
                                                         std::optional<DateTime> endDate) {
  const BoundStatement query = createdAtRange(startDate, endDate)
                                   .bound("SELECT DATE(created_at, 'unixepoch', 'localtime') AS d, "
                                          "COALESCE(SUM(quantity), 0) AS t FROM mermas",
                                          " GROUP BY d ORDER BY d ASC");
  std::vector<MermaDayTotal> totals;
  // The alias d holds the date as year-month-day text, which is why the ascending text order is
  // also the order in time.
  for (const auto& row : session.select(query.sql, query.args)) {
    const sqlite::SqlValue& day = row.at("d");
    totals.push_back(MermaDayTotal{
        .date = sqlite::isNull(day) ? DateTime::now() : DateTime::parse(std::get<std::string>(day)),
        .total = realOrZero(row.at("t"))});
  }
  return totals;
}

}  // namespace tarvex
