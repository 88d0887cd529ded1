// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/streams/stream.h"
#include "data/daos/dao.h"
#include "data/models/expense_category_total.h"
#include "data/models/expense_day_total.h"
#include "data/tables/expenses.h"
#include "data/types/date_time.h"

namespace tarvex {

class DatabaseSession;

/// What watchAllExpenses lists: the conditions that are given, joined with AND.
struct ExpenseFilter {
  std::optional<DateTime> startDate{};  ///< created_at at or after
  std::optional<DateTime> endDate{};    ///< created_at at or before
  std::optional<std::string> category{};  ///< exact name; empty: no filter
  std::optional<std::string> userId{};
  /// description or category LIKE "%text%" ("%" and "_" only themselves); empty: no filter.
  std::optional<std::string> searchQuery{};
};

/// @brief The expenses and their reports. Reached as `AppDatabase::expensesDao()`.
///
/// An expense's created_at is its booking time: every range (inclusive, whole
/// seconds) and every report day (the device's local calendar day) uses it.
/// Lists are newest first. Database and validation errors pass through unchanged.
class ExpensesDao : public Dao {
 public:
  using Dao::Dao;

  /// Inserts the expense under its given id, else a new one; the id. A taken id fails on the key.
  Task<std::string> createExpense(ExpensesCompanion values);
  /// Stores the expense as given: inserted when no row has its id, else its
  /// given columns are written and the absent ones keep their stored values
  /// (so an edit never moves the booking time). The value set must hold every
  /// column an insert requires. One worker job, no transaction of its own.
  /// @throw std::invalid_argument when the id is absent.
  Task<void> upsertExpense(ExpensesCompanion values);
  /// Deletes by id; the rows deleted (0 or 1).
  Task<int> deleteExpense(std::string id);

  Task<std::optional<Expense>> getExpenseById(std::string id);
  Task<std::vector<Expense>> getAllExpenses();
  /// created_at from start to end, both inclusive.
  Task<std::vector<Expense>> getExpensesByDateRange(DateTime start, DateTime end);
  Stream<std::vector<Expense>> watchAllExpenses(ExpenseFilter filter = {});
  /// The list reads' worker-side forms (filteredExpensesOn is one evaluation of watchAllExpenses).
  static std::vector<Expense> getAllExpensesOn(DatabaseSession& session);
  static std::vector<Expense> getExpensesByDateRangeOn(DatabaseSession& session, DateTime start, DateTime end);
  static std::vector<Expense> filteredExpensesOn(DatabaseSession& session, const ExpenseFilter& filter);

  /// The summed amount from start to end, both inclusive; 0 without expenses.
  Task<double> getTotalExpensesByDateRange(DateTime start, DateTime end);
  static double totalExpensesOn(DatabaseSession& session, DateTime start, DateTime end);
  /// Totals per category, highest first; each date bound optional. A row
  /// without a category counts under "N/A".
  Stream<std::vector<ExpenseCategoryTotal>> watchExpensesByCategory(std::optional<DateTime> startDate = std::nullopt,
                                                                    std::optional<DateTime> endDate = std::nullopt);
  /// Totals per local day, oldest first; days without expenses are absent.
  Stream<std::vector<ExpenseDayTotal>> watchExpensesByDay(std::optional<DateTime> startDate = std::nullopt,
                                                          std::optional<DateTime> endDate = std::nullopt);
  /// One evaluation of each report, worker-side.
  static std::vector<ExpenseCategoryTotal> expensesByCategoryOn(DatabaseSession& session,
                                                                const std::optional<DateTime>& startDate,
                                                                const std::optional<DateTime>& endDate);
  static std::vector<ExpenseDayTotal> expensesByDayOn(DatabaseSession& session, const std::optional<DateTime>& startDate,
                                                      const std::optional<DateTime>& endDate);

  // Worker-side steps, for another DAO that books or removes an expense inside
  // its own transaction job (a payroll payment). Each runs on the worker.

  /// Validates the value set and inserts it under its id (a new one when absent); the id.
  static std::string insertExpense(DatabaseSession& session, ExpensesCompanion values);
  /// The amount rule of every expense write, whoever asked for it: a given
  /// amount must be a finite number above 0.
  /// @throw Refusal amountNotPositive.
  static void checkExpenseAmount(const ExpensesCompanion& values);
  static std::optional<Expense> selectExpense(DatabaseSession& session, const std::string& id);
  static int removeExpense(DatabaseSession& session, const std::string& id);
};

}  // namespace tarvex
