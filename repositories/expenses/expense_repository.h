// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/streams/stream.h"
#include "data/daos/expenses_dao.h"
#include "data/models/expense_category_total.h"
#include "data/models/expense_day_total.h"
#include "data/tables/expenses.h"
#include "network/sync/command_result.h"

namespace tarvex {

/// The money paid out, with its grouped figures. An expense's creation time is
/// its date: the caller sets it on create and an edit never moves it.
class ExpenseRepository {
 public:
  virtual ~ExpenseRepository() = default;

  /// Stores the expense under its own id; the answer carries that id.
  virtual Task<CommandResult> create(Expense expense) = 0;
  /// An edit of a protected record: the signed-in administrator and a reason.
  /// @throw Refusal protectedRecordsAdminOnly,
  ///        then "Motivo obligatorio" for a blank reason; nothing is written.
  virtual Task<CommandResult> update(Expense expense, std::string reason) = 0;
  /// A delete of a protected record: the signed-in administrator and a reason,
  /// which goes with the audit entry.
  /// @throw Refusal protectedRecordsAdminOnly,
  ///        then "Motivo obligatorio" for a blank reason; nothing is deleted.
  virtual Task<CommandResult> deleteById(std::string id, std::optional<std::string> reason = std::nullopt) = 0;
  /// Newest first.
  virtual Task<std::vector<Expense>> getAll() = 0;
  virtual Stream<std::vector<Expense>> watchAll() = 0;
  /// The given filters together, newest first.
  virtual Stream<std::vector<Expense>> watchAllExpenses(ExpenseFilter filter) = 0;
  /// Count and sum per category within the bounds given (inclusive), largest sum first.
  virtual Stream<std::vector<ExpenseCategoryTotal>> watchExpensesByCategory(std::optional<DateTime> startDate,
                                                                            std::optional<DateTime> endDate) = 0;
  /// Sum per local calendar day within the bounds given, oldest day first.
  virtual Stream<std::vector<ExpenseDayTotal>> watchExpensesByDay(std::optional<DateTime> startDate,
                                                                  std::optional<DateTime> endDate) = 0;
};

}  // namespace tarvex
