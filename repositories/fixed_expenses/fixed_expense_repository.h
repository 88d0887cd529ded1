// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/streams/stream.h"
#include "data/daos/fixed_expenses_dao.h"
#include "data/tables/fixed_expenses.h"
#include "data/types/date_time.h"
#include "network/sync/command_result.h"

namespace tarvex {

/// The recurring costs with their schedules.
class FixedExpenseRepository {
 public:
  virtual ~FixedExpenseRepository() = default;

  /// Stores the fixed expense under its own id; the answer carries that id.
  virtual Task<CommandResult> create(FixedExpense fixedExpense) = 0;
  /// An edit of a protected record: the signed-in administrator. The creation
  /// time stays (the schedule starts there).
  /// @throw StateError "Solo administrador puede modificar registros protegidos"
  virtual Task<CommandResult> update(FixedExpense fixedExpense) = 0;
  /// A delete of a protected record: the signed-in administrator; the reason
  /// goes with the audit entry.
  /// @throw StateError "Solo administrador puede modificar registros protegidos"
  virtual Task<CommandResult> deleteById(std::string id, std::optional<std::string> reason = std::nullopt) = 0;
  /// Newest first.
  virtual Task<std::vector<FixedExpense>> getAll() = 0;
  /// The active ones, oldest first.
  virtual Task<std::vector<FixedExpense>> getActiveFixedExpenses() = 0;
  /// The given filters together, newest first.
  virtual Stream<std::vector<FixedExpense>> watchAllFixedExpenses(FixedExpenseFilter filter) = 0;
  /// The generator's and the switch's writes of one column; nothing is handed
  /// over, and an id without a row changes nothing.
  virtual Task<void> updateActive(std::string id, bool active) = 0;
  virtual Task<void> updateLastGeneratedDate(std::string id, DateTime date) = 0;
};

}  // namespace tarvex
