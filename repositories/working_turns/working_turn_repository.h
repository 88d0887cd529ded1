// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/streams/stream.h"
#include "data/models/working_turn_with_user.h"
#include "data/tables/working_turns.h"
#include "data/types/date_time.h"
#include "network/sync/command_result.h"

namespace tarvex {

/// @brief The working turns (cash-register shifts): opening one, the open
/// one, closing it with the declared cash, its running sales, and the lists
/// of turns with the user who opened them. At most one turn is open (no end
/// time); a closed turn is never reopened.
class WorkingTurnRepository {
 public:
  virtual ~WorkingTurnRepository() = default;

  /// Opens a turn for the given one's opening user, notes and initial cash,
  /// starting now; its id and start time are not used. The result carries
  /// the new turn's id.
  /// @throw Refusal when a turn is already open.
  virtual Task<CommandResult> create(WorkingTurn turn) = 0;
  /// Closes the open turn now; the turn keeps the tax its sales accumulated.
  /// @throw Refusal when the turn does not exist or is already closed.
  virtual Task<void> closeTurn(std::string turnId, std::string closedByUserId, std::optional<std::string> notes,
                               double declaredCash) = 0;
  /// Adds the amount (negative to take a failed sale back) to the turn's
  /// accumulated sales. On a client nothing is sent: the server adds each
  /// sale to its turn at checkout.
  virtual Task<void> updateWorkingTurnSales(std::string turnId, double amount) = 0;

  virtual Task<std::optional<WorkingTurn>> getOpenTurn() = 0;
  /// The open turn at once and after every change of the turns.
  virtual Stream<std::optional<WorkingTurn>> watchOpenTurn() = 0;
  /// Every turn whose opening user exists, newest start first.
  virtual Task<std::vector<WorkingTurn>> getAll() = 0;
  /// The turn among those getAll lists.
  virtual Task<std::optional<WorkingTurn>> getById(std::string turnId) = 0;
  /// Turns with their openers, newest start first: a non-empty search keeps
  /// those whose opener's name contains it, `isOpen` open or closed ones, the
  /// dates those started from `startDate` to the end of `endDate`'s day.
  virtual Stream<std::vector<WorkingTurnWithUser>> watchWorkingTurns(std::optional<DateTime> endDate,
                                                                    std::optional<bool> isOpen,
                                                                    std::optional<std::string> searchQuery,
                                                                    std::optional<DateTime> startDate) = 0;
};

}  // namespace tarvex
