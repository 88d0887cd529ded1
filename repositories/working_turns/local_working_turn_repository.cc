// SPDX-License-Identifier: MIT
#include "repositories/working_turns/local_working_turn_repository.h"

#include <exception>
#include <string_view>
#include <utility>

#include "core/async/cancellation.h"
#include "core/utils/app_logger.h"
#include "repositories/frame/hand_over.h"

namespace tarvex {
namespace {

constexpr std::string_view kLogTag = "working_turn_repository";

// The coroutines below own what they use, so a repository replaced while
// one runs does not end it halfway.

Task<CommandResult> openTurn(std::shared_ptr<WorkingTurnsDao> dao, std::shared_ptr<SyncInterceptor> interceptor,
                             WorkingTurn turn) {
  const std::string id = co_await dao->openWorkingTurn(turn.openedByUserId, turn.notes, turn.initialCash);
  // Hand over the turn as stored, not as asked for.
  const std::optional<WorkingTurn> stored = co_await dao->getWorkingTurnById(id);
  if (stored) {
    co_await handOverLogged(interceptor->syncWorkingTurnOpen(stored->notes, stored->id, stored->openedByUserId,
                                                             stored->initialCash, stored->initialTax),
                            "opening of turn " + id);
  } else {
    AppLogger::error("Turn " + id + " was gone right after opening; nothing handed over", kLogTag);
  }
  co_return CommandResult::localSuccess(id);
}

Task<void> closeOpenTurn(std::shared_ptr<WorkingTurnsDao> dao, std::shared_ptr<SyncInterceptor> interceptor,
                         std::string turnId, std::string closedByUserId, std::optional<std::string> notes,
                         double declaredCash) {
  // No tax amount: the turn keeps the tax its sales accumulated. A refusal
  // (unknown turn, already closed) throws here and nothing is handed over.
  co_await dao->closeWorkingTurn(turnId, DateTime::now(), closedByUserId, notes, declaredCash);
  co_await handOverLogged(interceptor->syncWorkingTurnClose(notes, notes, turnId, declaredCash),
                          "close of turn " + turnId);
}

Task<void> addSales(std::shared_ptr<WorkingTurnsDao> dao, std::shared_ptr<SyncInterceptor> interceptor,
                    std::string turnId, double amount) {
  const int changed = co_await dao->updateWorkingTurnSales(turnId, amount, 0.0);
  if (changed == 0) co_return;  // no such turn: nothing written, nothing to hand over
  const std::optional<WorkingTurn> turn = co_await dao->getWorkingTurnById(turnId);
  if (!turn) co_return;
  co_await handOverLogged(interceptor->syncWorkingTurnSalesUpdate(turn->id, turn->accumulatedSales, turn->taxAmount),
                          "sales of turn " + turnId);
}

Task<std::vector<WorkingTurn>> turnsOf(Task<std::vector<WorkingTurnWithUser>> listing) {
  std::vector<WorkingTurnWithUser> listed = co_await std::move(listing);
  std::vector<WorkingTurn> turns;
  turns.reserve(listed.size());
  for (WorkingTurnWithUser& entry : listed) turns.push_back(std::move(entry.workingTurn));
  co_return turns;
}

Task<std::optional<WorkingTurn>> listedTurn(Task<std::vector<WorkingTurnWithUser>> listing, std::string turnId) {
  std::vector<WorkingTurnWithUser> listed = co_await std::move(listing);
  for (WorkingTurnWithUser& entry : listed) {
    if (entry.workingTurn.id == turnId) co_return std::move(entry.workingTurn);
  }
  co_return std::nullopt;
}

}  // namespace

Task<CommandResult> LocalWorkingTurnRepository::create(WorkingTurn turn) {
  return openTurn(dao_, interceptor_, std::move(turn));
}

Task<void> LocalWorkingTurnRepository::closeTurn(std::string turnId, std::string closedByUserId,
                                                 std::optional<std::string> notes, double declaredCash) {
  return closeOpenTurn(dao_, interceptor_, std::move(turnId), std::move(closedByUserId), std::move(notes),
                       declaredCash);
}

Task<void> LocalWorkingTurnRepository::updateWorkingTurnSales(std::string turnId, double amount) {
  return addSales(dao_, interceptor_, std::move(turnId), amount);
}

Task<std::optional<WorkingTurn>> LocalWorkingTurnRepository::getOpenTurn() { return dao_->getOpenWorkingTurn(); }

Stream<std::optional<WorkingTurn>> LocalWorkingTurnRepository::watchOpenTurn() { return dao_->watchOpenWorkingTurn(); }

Task<std::vector<WorkingTurn>> LocalWorkingTurnRepository::getAll() { return turnsOf(dao_->getWorkingTurns()); }

Task<std::optional<WorkingTurn>> LocalWorkingTurnRepository::getById(std::string turnId) {
  return listedTurn(dao_->getWorkingTurns(), std::move(turnId));
}

Stream<std::vector<WorkingTurnWithUser>> LocalWorkingTurnRepository::watchWorkingTurns(
    std::optional<DateTime> endDate, std::optional<bool> isOpen, std::optional<std::string> searchQuery,
    std::optional<DateTime> startDate) {
  return dao_->watchWorkingTurns({.startDate = startDate,
                                  .endDate = endDate,
                                  .isOpen = isOpen,
                                  .searchQuery = std::move(searchQuery).value_or(std::string())});
}

}  // namespace tarvex
