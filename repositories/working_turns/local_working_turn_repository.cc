// SPDX-License-Identifier: MIT
#include "repositories/working_turns/local_working_turn_repository.h"

#include <exception>
#include <string_view>
#include <utility>

#include "data/daos/steps/working_turn_totals.h"
#include "network/providers/stored_rows.h"
#include "repositories/frame/local_writes.h"

namespace tarvex {
namespace {

// The coroutines below own what they use, so a repository replaced while
// one runs does not end it halfway.

Task<CommandResult> openTurn(std::shared_ptr<WorkingTurnsDao> dao, std::shared_ptr<SyncInterceptor> interceptor,
                             WorkingTurn turn) {
  // Hand over the turn as stored, not as asked for.
  auto writing = commitLocalWrite<WorkingTurn>(
      interceptor, dao->attachedDatabase(),
      [turn](DatabaseSession& session) {
        // Only the opener, the notes and the initial cash of the turn passed in are used; the id
        // of the new row comes from this call.
        const std::string id = WorkingTurnsDao::openWorkingTurnOn(session, turn.openedByUserId, turn.notes,
                                                                  turn.initialCash);
        // Read back through the same session as the write, so the hand-over and the returned id
        // both come from the stored row.
        return WorkingTurnsDao::requireOpenTurnOn(session, id);
      },
      [](const WorkingTurn& stored) { return StoredChanges{stored_rows::openedTurn(stored)}; },
      "Opening of a turn");
  // A refused opening throws out of this await, so the success result below is built only for a
  // turn that was written.
  const WorkingTurn stored = co_await std::move(writing);
  co_return CommandResult::localSuccess(stored.id);
}

// Closes the turn and reads its row again within one write. The notes travel twice: into the close
// itself and, captured by the second lambda, into the change that is handed over.
Task<void> closeOpenTurn(std::shared_ptr<WorkingTurnsDao> dao, std::shared_ptr<SyncInterceptor> interceptor,
                         std::string turnId, std::string closedByUserId, std::optional<std::string> notes,
                         double declaredCash) {
  // No tax amount: the turn keeps the tax its sales accumulated. A refusal
  // (unknown turn, already closed) throws here and nothing is handed over.
  // The closed turn is handed over as stored.
  auto writing = commitLocalWrite<WorkingTurn>(
      interceptor, dao->attachedDatabase(),
      [turnId, closedByUserId, notes, declaredCash](DatabaseSession& session) {
        // The end time is the session's stamp at the moment the write runs, not the moment the
        // caller asked. The close must stay ahead of the read below, or the row handed over would
        // still show an open turn.
        WorkingTurnsDao::closeWorkingTurnOn(session, turnId, session.stamps().now(), closedByUserId, notes, declaredCash);
        // The close refused an unknown turn: the row is there.
        return selectByIdOn<WorkingTurn>(session, workingTurnsTableInfo(), turnId).value();
      },
      [notes](const WorkingTurn& stored) { return StoredChanges{stored_rows::closedTurn(stored, notes)}; },
      "Close of turn " + turnId);
  co_await std::move(writing);
}

// Adds the amount to a turn's running sales and reads the row back. The row is optional because an
// unknown turn is no error here, unlike in closeOpenTurn: the write then yields nullopt and the
// caller's task ends normally.
Task<void> addSales(std::shared_ptr<WorkingTurnsDao> dao, std::shared_ptr<SyncInterceptor> interceptor,
                    std::string turnId, double amount) {
  // No such turn: nothing written, nothing to hand over.
  auto writing = commitLocalWrite<std::optional<WorkingTurn>>(
      interceptor, dao->attachedDatabase(),
      [turnId, amount](DatabaseSession& session) -> std::optional<WorkingTurn> {
        // Zero means that no turn matched the id, so the read below is skipped.
        if (addToWorkingTurnSales(session, turnId, amount, 0.0) == 0) return std::nullopt;
        return selectByIdOn<WorkingTurn>(session, workingTurnsTableInfo(), turnId);
      },
      [](const std::optional<WorkingTurn>& turn) {
        // A missing turn becomes an empty set of changes; the dereference is reached only when a
        // row was read.
        return turn ? StoredChanges{stored_rows::turnSales(*turn)} : StoredChanges{};
      },
      "Sales of turn " + turnId, {"working_turns"});
  co_await std::move(writing);
}

// Drops the user from each listed entry and keeps the listing's order. The turns are moved out of
// a vector this coroutine owns; an empty listing gives an empty vector.
Task<std::vector<WorkingTurn>> turnsOf(Task<std::vector<WorkingTurnWithUser>> listing) {
  std::vector<WorkingTurnWithUser> listed = co_await std::move(listing);
  std::vector<WorkingTurn> turns;
  turns.reserve(listed.size());
  for (WorkingTurnWithUser& entry : listed) turns.push_back(std::move(entry.workingTurn));
  co_return turns;
}

// Searches the full listing instead of reading the row by its id, so getById and getAll agree on
// which turns exist: a turn the listing leaves out is not found here either.
Task<std::optional<WorkingTurn>> listedTurn(Task<std::vector<WorkingTurnWithUser>> listing, std::string turnId) {
  std::vector<WorkingTurnWithUser> listed = co_await std::move(listing);
  for (WorkingTurnWithUser& entry : listed) {
    // The entry is moved from only as the search ends, so no later pass can read an emptied turn.
    if (entry.workingTurn.id == turnId) co_return std::move(entry.workingTurn);
  }
  co_return std::nullopt;
}

}  // namespace

// A plain function, not a coroutine: it copies the shared pointers into openTurn's frame, so the
// running task holds no pointer to this repository.
Task<CommandResult> LocalWorkingTurnRepository::create(WorkingTurn turn) {
  return openTurn(dao_, interceptor_, std::move(turn));
}

Task<void> LocalWorkingTurnRepository::closeTurn(std::string turnId, std::string closedByUserId,
                                                 std::optional<std::string> notes, double declaredCash) {
  return closeOpenTurn(dao_, interceptor_, std::move(turnId), std::move(closedByUserId), std::move(notes),
                       declaredCash);
}

// A negative amount takes the same path: after a sale of 20.0 that failed, a call with -20.0 takes
// it off the running total again.
Task<void> LocalWorkingTurnRepository::updateWorkingTurnSales(std::string turnId, double amount) {
  return addSales(dao_, interceptor_, std::move(turnId), amount);
}

Task<std::optional<WorkingTurn>> LocalWorkingTurnRepository::getOpenTurn() { return dao_->getOpenWorkingTurn(); }

Stream<std::optional<WorkingTurn>> LocalWorkingTurnRepository::watchOpenTurn() { return dao_->watchOpenWorkingTurn(); }

Task<std::vector<WorkingTurn>> LocalWorkingTurnRepository::getAll() { return turnsOf(dao_->getWorkingTurns()); }

Task<std::optional<WorkingTurn>> LocalWorkingTurnRepository::getById(std::string turnId) {
  return listedTurn(dao_->getWorkingTurns(), std::move(turnId));
}

// The end date comes before the start date in this parameter list; the named initializers below
// tie each value to its filter field whatever the order.
Stream<std::vector<WorkingTurnWithUser>> LocalWorkingTurnRepository::watchWorkingTurns(
    std::optional<DateTime> endDate, std::optional<bool> isOpen, std::optional<std::string> searchQuery,
    std::optional<DateTime> startDate) {
  // An absent search becomes an empty string, so no search and an empty one reach the DAO alike,
  // while the dates and isOpen stay optional.
  return dao_->watchWorkingTurns({.startDate = startDate,
                                  .endDate = endDate,
                                  .isOpen = isOpen,
                                  .searchQuery = std::move(searchQuery).value_or(std::string())});
}

}  // namespace tarvex
