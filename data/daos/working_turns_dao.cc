// SPDX-License-Identifier: MIT
#include "data/daos/working_turns_dao.h"

#include <ctime>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/l10n/refusal.h"
#include "core/utils/app_logger.h"
#include "data/daos/dao_rows.h"
#include "data/daos/rows_by_id.h"
#include "data/daos/steps/sql_conditions.h"
#include "data/daos/steps/working_turn_totals.h"
#include "data/database/query_watcher.h"
#include "data/enums/enum_support.h"
#include "data/session/database_session.h"
#include "data/sqlite/transaction.h"
#include "data/tables/table_writes.h"
#include "data/tables/users.h"
#include "data/tables/working_turn_inventory_snapshot.h"

namespace tarvex {
namespace {

// Records cash-register turns in working_turns and the stock snapshots taken when a turn starts
// and ends. Functions ending in On run on the database worker over a given session; opening,
// closing and listing wrap them in jobs, so a larger job can call the same steps inside its own
// transaction. Opening refuses while a row with a null end_time exists, inserts the turn, then
// stores the initial snapshot. Closing checks the row, updates it under that same null condition,
// then stores the final snapshot. Lists turn a filter into one statement and pair each turn with
// its opener.
constexpr std::string_view kLogTag = "working_turns_dao";

// Announced after a commit by both opening and closing. The snapshot table is named even when
// storing the snapshot failed, which costs its watchers one needless read at worst.
const TableSet kTurnWrites{"working_turns", "working_turn_inventory_snapshots"};

// A null end_time is the only mark of an open turn. The refusal in openWorkingTurnOn and the
// public reads of the open turn share this query, so they cannot disagree on what open means.
std::optional<WorkingTurn> openTurnQuery(DatabaseSession& session) {
  return singleRowAs<WorkingTurn>(session.select("SELECT * FROM working_turns WHERE end_time IS NULL"));
}

// The last second of the instant's local calendar day.
std::int64_t endOfLocalDay(const DateTime& instant) {
  const std::time_t seconds = static_cast<std::time_t>(instant.secondsSinceEpoch());
  std::tm local{};
  localtime_r(&seconds, &local);
  local.tm_hour = 23;
  local.tm_min = 59;
  local.tm_sec = 59;
  // Lets mktime work out whether daylight saving holds at 23:59:59 instead of keeping the flag of
  // the given instant. On a day when clocks go back at night, an instant at 00:30 still has the
  // summer flag; kept, it would make the result 22:59:59 winter time, an hour short.
  local.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&local));
}

// The turns alone: the users are joined for the search by name and to keep
// the turns whose opener exists, and each opener is read once per list.
BoundStatement turnListQuery(const WorkingTurnFilter& filter) {
  SqlConditions conditions;
  // The start is used to the second as given, while the end is stretched to the close of its day.
  // With both set to 15:00 on one day, a turn begun at 14:00 is left out and one begun at 18:00 is
  // listed.
  if (filter.startDate) conditions.add("wt.start_time >= ?", {filter.startDate->secondsSinceEpoch()});
  if (filter.endDate) conditions.add("wt.start_time <= ?", {endOfLocalDay(*filter.endDate)});
  // The first test asks whether the filter is set, the second reads its value: an unset filter
  // adds no condition, whereas false asks for closed turns only.
  if (filter.isOpen) conditions.add(*filter.isOpen ? "wt.end_time IS NULL" : "wt.end_time IS NOT NULL");
  // The ESCAPE clause makes a backslash in the pattern turn a following % or _ into a plain
  // character, so containsPattern and this clause must agree on the backslash.
  if (!filter.searchQuery.empty()) conditions.add("u.name LIKE ? ESCAPE '\\'", {containsPattern(filter.searchQuery)});
  // The "wt" given here must match the prefix readTurnList passes to WorkingTurn::fromRow.
  const std::string head = "SELECT " + prefixedColumns(workingTurnsTableInfo(), "wt") +
                           " FROM working_turns wt INNER JOIN users u ON u.id = wt.opened_by_user_id";
  return std::move(conditions).bound(head, " ORDER BY wt.start_time DESC");
}

std::vector<WorkingTurnWithUser> readTurnList(DatabaseSession& session, const BoundStatement& query) {
  RowsById<User> openers(session, "SELECT * FROM users WHERE id = ?");
  std::vector<WorkingTurnWithUser> turns;
  for (const auto& row : session.select(query.sql, query.args)) {
    WorkingTurn turn = WorkingTurn::fromRow(row, "wt");
    // Looked up before the turn is moved from below. The opener is copied into the result, not
    // moved, because later turns in the list may have the same one.
    const std::optional<User>& opener = openers.find(turn.openedByUserId);
    // The join has kept only turns whose opener exists, in this same job.
    if (opener) turns.push_back(WorkingTurnWithUser{std::move(turn), *opener});
  }
  return turns;
}

// Turns one row of the stock query into a JSON object whose keys keep the order they are set in.
// The id, name and unit must be text, since std::get throws on any other type; only the code may
// be null, and it is then written as a JSON null.
nlohmann::ordered_json snapshotItem(const sqlite::QueryRow& row) {
  nlohmann::ordered_json item;
  item["id"] = std::get<std::string>(row.at("id"));
  item["name"] = std::get<std::string>(row.at("name"));
  const auto& code = row.at("code");
  item["code"] = sqlite::isNull(code) ? nlohmann::ordered_json(nullptr)
                                      : nlohmann::ordered_json(std::get<std::string>(code));
  const auto& stock = row.at("stock");
  // SQLite may hand back a stock as a real or as a whole number, and both end up as a double: 3
  // becomes 3.0. A null stock matches neither test and is stored as 0.0.
  double value = 0.0;
  if (const auto* real = std::get_if<double>(&stock)) value = *real;
  if (const auto* whole = std::get_if<std::int64_t>(&stock)) value = static_cast<double>(*whole);
  item["stock"] = value;
  item["unit"] = std::get<std::string>(row.at("unit"));
  return item;
}

// The stock of every active product and every ingredient, stored for the
// turn in a savepoint of its own: a failure is logged and leaves the turn
// change standing (the shift screens then show no snapshot).
void saveInventorySnapshot(DatabaseSession& session, const std::string& turnId, InventorySnapshotType type) {
  auto items = nlohmann::ordered_json::array();
  // Products have no unit in this query, so the literal 'piece' fills the column that ingredients
  // read from their own row. UNION ALL keeps every row, even if a product and an ingredient look
  // alike.
  for (const auto& row :
       session.select("SELECT p.id, p.name, p.code, p.stock, 'piece' AS unit FROM products p WHERE p.active = 1 "
                      "UNION ALL SELECT i.id, i.name, i.code, i.stock, i.unit FROM ingredients i")) {
    items.push_back(snapshotItem(row));
  }
  nlohmann::ordered_json snapshot;
  snapshot["items"] = std::move(items);
  try {
    // If an exception leaves this block before release(), only the snapshot's writes are undone,
    // and the surrounding transaction can still commit the turn.
    sqlite::Savepoint storing(session.connection(), "inventory_snapshot");
    const WorkingTurnInventorySnapshotsCompanion values = WorkingTurnInventorySnapshotsCompanion::insert(
        turnId, type, {.snapshotData = std::optional<std::string>(snapshot.dump())});
    ColumnValues columns = values.toColumns();
    checkIntegrity(workingTurnInventorySnapshotsTableInfo(), columns, true, [&values] { return values.toString(); });
    addClientDefaults(workingTurnInventorySnapshotsTableInfo(), columns, session.stamps());
    insertRow(session, workingTurnInventorySnapshotsTableInfo(), columns);
    storing.release();
  } catch (const std::exception& e) {
    AppLogger::error("Inventory snapshot (" + std::string(enumName(type)) + ") of turn " + turnId +
                         " not stored: " + e.what(),
                     kLogTag);
  }
}

}  // namespace

// Starts no transaction itself, so the caller must provide one. The check and the insert are
// separate statements; they hold together because the worker runs one job at a time.
std::string WorkingTurnsDao::openWorkingTurnOn(DatabaseSession& session, const std::string& openedByUserId,
                                               const std::optional<std::string>& notes, double initialCash,
                                               std::optional<DateTime> startTime) {
  if (openTurnQuery(session)) throw Refusal(RefusalKind::turnAlreadyOpen);
  // Made here rather than left to the defaults, because the snapshot and the caller both need the
  // id.
  std::string id = session.stamps().newId();
  const WorkingTurnsCompanion values = WorkingTurnsCompanion::insert(
      openedByUserId, startTime.value_or(session.stamps().now()), initialCash,
      {.id = id, .initialTax = 0.0, .notes = notes});
  ColumnValues columns = values.toColumns();
  checkIntegrity(workingTurnsTableInfo(), columns, true, [&values] { return values.toString(); });
  addClientDefaults(workingTurnsTableInfo(), columns, session.stamps());
  insertRow(session, workingTurnsTableInfo(), columns);
  // Comes after the insert because the snapshot row refers to the turn by its id.
  saveInventorySnapshot(session, id, InventorySnapshotType::initial);
  session.noteWrites(kTurnWrites);
  return id;
}

Task<std::string> WorkingTurnsDao::openWorkingTurn(std::string openedByUserId, std::optional<std::string> notes,
                                                   double initialCash, std::optional<DateTime> startTime) {
  // The job copies its arguments, as it runs on the worker and finishes even if the caller is
  // cancelled. The task is named before co_await because g++ 12 may destroy a temporary in such an
  // expression twice; the other methods here follow the same pattern.
  auto job = db().runInTransaction(kTurnWrites, [=](DatabaseSession& session) {
    return openWorkingTurnOn(session, openedByUserId, notes, initialCash, startTime);
  });
  co_return co_await std::move(job);
}

WorkingTurn WorkingTurnsDao::requireOpenTurnOn(DatabaseSession& session, const std::string& turnId) {
  const sqlite::SqlValue key[] = {turnId};
  std::optional<WorkingTurn> turn =
      singleRowAs<WorkingTurn>(session.select("SELECT * FROM working_turns WHERE id = ?", key));
  if (!turn) throw Refusal(RefusalKind::turnNotFound, {turnId});
  if (turn->endTime) throw Refusal(RefusalKind::turnAlreadyClosed);
  return std::move(*turn);
}

int WorkingTurnsDao::closeWorkingTurnOn(DatabaseSession& session, const std::string& turnId, DateTime endTime,
                                        const std::optional<std::string>& closedByUserId,
                                        const std::optional<std::string>& notes, double declaredCash,
                                        std::optional<double> taxAmount) {
  const WorkingTurn open = requireOpenTurnOn(session, turnId);
  // A clock moved back during the shift would end it before it began.
  if (endTime.microsecondsSinceEpoch() < open.startTime.microsecondsSinceEpoch()) endTime = open.startTime;
  const sqlite::SqlValue key[] = {turnId};
  WorkingTurnsCompanion values{.closedByUserId = closedByUserId,
                               .endTime = std::optional<DateTime>(endTime),
                               .declaredCash = std::optional<double>(declaredCash),
                               .notes = notes};
  // Absent, the running total of the shift's sales stays: zeroing it would lose the shift's tax.
  if (taxAmount) values.taxAmount = *taxAmount;
  const ColumnValues columns = values.toColumns();
  checkIntegrity(workingTurnsTableInfo(), columns, false, [&values] { return values.toString(); });
  // The condition tests end_time again, so a turn that is already closed is never overwritten. No
  // changed row then means another close won, and the refusal below is thrown before any final
  // snapshot is stored.
  const int changed = updateRows(session, workingTurnsTableInfo(), columns, "id = ? AND end_time IS NULL", key);
  if (changed == 0) throw Refusal(RefusalKind::turnClosedByAnotherUser);
  saveInventorySnapshot(session, turnId, InventorySnapshotType::final_);
  session.noteWrites(kTurnWrites);
  return changed;
}

Task<int> WorkingTurnsDao::closeWorkingTurn(std::string turnId, DateTime endTime,
                                            std::optional<std::string> closedByUserId,
                                            std::optional<std::string> notes, double declaredCash,
                                            std::optional<double> taxAmount) {
  auto job = db().runInTransaction(kTurnWrites, [=](DatabaseSession& session) {
    return closeWorkingTurnOn(session, turnId, endTime, closedByUserId, notes, declaredCash, taxAmount);
  });
  co_return co_await std::move(job);
}

Task<int> WorkingTurnsDao::updateWorkingTurnSales(std::string turnId, double amount, double taxAmount) {
  // Opens no transaction of its own, so each statement commits by itself, and working_turns is
  // announced even if the job fails part-way.
  auto update = db().run({"working_turns"}, [turnId = std::move(turnId), amount, taxAmount](DatabaseSession& session) {
    return addToWorkingTurnSales(session, turnId, amount, taxAmount);
  });
  co_return co_await std::move(update);
}

std::optional<WorkingTurn> WorkingTurnsDao::getOpenWorkingTurnOn(DatabaseSession& session) {
  return openTurnQuery(session);
}

std::vector<WorkingTurnInventorySnapshot> WorkingTurnsDao::allInventorySnapshotsOn(DatabaseSession& session) {
  // The id settles the order of snapshots with equal created_at, so repeated reads give the same
  // sequence.
  return rowsAs<WorkingTurnInventorySnapshot>(
      session.select("SELECT * FROM working_turn_inventory_snapshots ORDER BY created_at, id"));
}

Task<std::optional<WorkingTurn>> WorkingTurnsDao::getOpenWorkingTurn() {
  // The empty table set declares no writes, so this read wakes no watcher.
  auto read = db().run({}, getOpenWorkingTurnOn);
  co_return co_await std::move(read);
}

Stream<std::optional<WorkingTurn>> WorkingTurnsDao::watchOpenWorkingTurn() {
  return watchQuery<std::optional<WorkingTurn>>(db(), {"working_turns"}, getOpenWorkingTurnOn);
}

Task<std::optional<WorkingTurn>> WorkingTurnsDao::getWorkingTurnById(std::string id) {
  auto read = selectById(db().workingTurns(), std::move(id));
  co_return co_await std::move(read);
}

std::vector<WorkingTurnWithUser> WorkingTurnsDao::getWorkingTurnsOn(DatabaseSession& session,
                                                                   const WorkingTurnFilter& filter) {
  return readTurnList(session, turnListQuery(filter));
}

Stream<std::vector<WorkingTurnWithUser>> WorkingTurnsDao::watchWorkingTurns(WorkingTurnFilter filter) {
  // The users table is watched too, because the opener's name is both searched and returned: a
  // renamed user can change which turns match.
  return watchQuery<std::vector<WorkingTurnWithUser>>(
      db(), {"working_turns", "users"},
      [filter = std::move(filter)](DatabaseSession& session) { return getWorkingTurnsOn(session, filter); });
}

Task<std::vector<WorkingTurnWithUser>> WorkingTurnsDao::getWorkingTurns(std::optional<DateTime> startDate,
                                                                        std::optional<DateTime> endDate) {
  // Only the dates are set, so open and closed turns are both listed, whoever opened them.
  auto read = db().run({}, [filter = WorkingTurnFilter{.startDate = startDate, .endDate = endDate}](
                               DatabaseSession& session) { return getWorkingTurnsOn(session, filter); });
  co_return co_await std::move(read);
}

Task<void> WorkingTurnsDao::upsertWorkingTurn(WorkingTurnsCompanion values) {
  auto upsert = upsertById(db(), db().workingTurns(), std::move(values), "upsertWorkingTurn");
  co_await std::move(upsert);
}

Task<int> WorkingTurnsDao::deleteWorkingTurn(std::string id) {
  // The condition names the id alone, so an open turn is deleted just like a closed one, and an
  // unknown id gives 0.
  auto remove = db().workingTurns().deleteWhere("id = ?", {std::move(id)});
  co_return co_await std::move(remove);
}

}  // namespace tarvex
