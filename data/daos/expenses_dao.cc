// SPDX-License-Identifier: MIT
#include "data/daos/expenses_dao.h"

#include <utility>

#include "data/daos/dao_rows.h"
#include "data/daos/steps/sql_conditions.h"
#include "data/database/query_watcher.h"
#include "data/session/database_session.h"
#include "data/tables/row_support.h"
#include "data/tables/table_writes.h"
#include "data/validation/number_rules.h"

namespace tarvex {
namespace {

// Stores expenses and answers the list, total and report reads over them. The public methods queue
// a job on the database's worker or open a watched stream, and static steps that take a
// `DatabaseSession` run the SQL, so a larger worker job can call the same steps directly. The
// filtered list and both grouped reports share one way of building their date conditions, while
// the plain range reads bind two fixed bounds. The insert and delete steps make no `noteWrites`
// call, so the job around them has to announce `expenses`.
constexpr const char* kExpensesNewestFirst = "created_at DESC";
// What the category report shows for a row that has no category.
constexpr const char* kNoCategory = "N/A";

// Each filter that is set adds its condition together with its arguments, which keeps the
// placeholders and the bound values in the same order.
BoundStatement expenseListQuery(const ExpenseFilter& filter) {
  SqlConditions conditions = createdAtRange(filter.startDate, filter.endDate);
  if (isGivenText(filter.category)) conditions.add("category = ?", {*filter.category});
  if (filter.userId) conditions.add("user_id = ?", {*filter.userId});
  if (isGivenText(filter.searchQuery)) {
    const std::string pattern = containsPattern(*filter.searchQuery);
    // The parentheses hold the OR together beside the other conditions; without them a category
    // match could get past the date range. The pattern is bound twice, once per placeholder, and
    // ESCAPE lets it carry a literal `%` as `\%`.
    conditions.add("(description LIKE ? ESCAPE '\\' OR category LIKE ? ESCAPE '\\')", {pattern, pattern});
  }
  return std::move(conditions).bound("SELECT * FROM expenses", std::string(" ORDER BY ") + kExpensesNewestFirst);
}

// The conditions go between `head` and `tail`, because SQL wants WHERE before GROUP BY; `tail`
// therefore starts with its own space.
BoundStatement reportQuery(const std::string& head, const std::optional<DateTime>& startDate,
                         const std::optional<DateTime>& endDate, const std::string& tail) {
  SqlConditions conditions = createdAtRange(startDate, endDate);
  return std::move(conditions).bound(head, tail);
}

double realCell(const sqlite::QueryRow& row, std::string_view column) {
  return ColumnReader(row, {}, "expenses").real(column).value_or(0.0);
}

}  // namespace

void ExpensesDao::checkExpenseAmount(const ExpensesCompanion& values) {
  // An absent amount passes, so this rule judges only a value that was given.
  if (values.amount.present()) requirePositiveAmount(values.amount.value());
}

std::string ExpensesDao::insertExpense(DatabaseSession& session, ExpensesCompanion values) {
  checkExpenseAmount(values);
  // The id and time must be filled in before `toColumns`, so that the columns checked and written
  // include them and the returned id is the stored one.
  if (!values.id.present()) values.id = session.stamps().newId();
  if (!values.createdAt.present()) values.createdAt = session.stamps().now();
  const ColumnValues columns = values.toColumns();
  checkIntegrity(expensesTableInfo(), columns, /*inserting=*/true, [&] { return values.toString(); });
  insertRow(session, expensesTableInfo(), columns);
  return values.id.value();
}

std::optional<Expense> ExpensesDao::selectExpense(DatabaseSession& session, const std::string& id) {
  const sqlite::SqlValue key[] = {id};
  return singleRowAs<Expense>(session.select("SELECT * FROM expenses WHERE id = ?", key));
}

int ExpensesDao::removeExpense(DatabaseSession& session, const std::string& id) {
  const sqlite::SqlValue key[] = {id};
  return deleteRows(session, expensesTableInfo(), "id = ?", key);
}

Task<std::string> ExpensesDao::createExpense(ExpensesCompanion values) {
  // The closure is const, so `insertExpense` works on its own copy of the values and fills the
  // defaults in there. The job announces `expenses` because that step does not.
  auto insert = db().run({"expenses"}, [values = std::move(values)](DatabaseSession& session) {
    return insertExpense(session, values);
  });
  co_return co_await std::move(insert);
}

Task<void> ExpensesDao::upsertExpense(ExpensesCompanion values) {
  // The value set is checked as a whole row before a job is queued, even when the id is already
  // stored; on an update, absent columns then keep their stored values.
  auto upsert = upsertById(db(), db().expenses(), std::move(values), "upsertExpense");
  co_await std::move(upsert);
}

Task<int> ExpensesDao::deleteExpense(std::string id) {
  auto remove = db().expenses().deleteWhere("id = ?", {std::move(id)});
  co_return co_await std::move(remove);
}

Task<std::optional<Expense>> ExpensesDao::getExpenseById(std::string id) {
  auto read = selectById(db().expenses(), std::move(id));
  co_return co_await std::move(read);
}

Task<std::vector<Expense>> ExpensesDao::getAllExpenses() {
  auto read = db().run({}, [](DatabaseSession& session) { return getAllExpensesOn(session); });
  co_return co_await std::move(read);
}

Task<std::vector<Expense>> ExpensesDao::getExpensesByDateRange(DateTime start, DateTime end) {
  auto read =
      db().run({}, [start, end](DatabaseSession& session) { return getExpensesByDateRangeOn(session, start, end); });
  co_return co_await std::move(read);
}

Stream<std::vector<Expense>> ExpensesDao::watchAllExpenses(ExpenseFilter filter) {
  // The stream owns its filter, so each evaluation applies the same conditions whatever the caller
  // does with its copy.
  return watchQuery<std::vector<Expense>>(db(), {"expenses"}, [filter = std::move(filter)](DatabaseSession& session) {
    return filteredExpensesOn(session, filter);
  });
}

std::vector<Expense> ExpensesDao::getAllExpensesOn(DatabaseSession& session) {
  return rowsAs<Expense>(session.select(std::string("SELECT * FROM expenses ORDER BY ") + kExpensesNewestFirst));
}

std::vector<Expense> ExpensesDao::getExpensesByDateRangeOn(DatabaseSession& session, DateTime start, DateTime end) {
  // Both bounds are inclusive, in whole seconds: from 100 to 200 returns rows stamped 100 and 200
  // but not 201. A start after the end matches nothing.
  const sqlite::SqlValue args[] = {start.secondsSinceEpoch(), end.secondsSinceEpoch()};
  return rowsAs<Expense>(session.select(
      std::string("SELECT * FROM expenses WHERE created_at BETWEEN ? AND ? ORDER BY ") + kExpensesNewestFirst, args));
}

std::vector<Expense> ExpensesDao::filteredExpensesOn(DatabaseSession& session, const ExpenseFilter& filter) {
  const BoundStatement query = expenseListQuery(filter);
  return rowsAs<Expense>(session.select(query.sql, query.args));
}

Task<double> ExpensesDao::getTotalExpensesByDateRange(DateTime start, DateTime end) {
  auto read = db().run({}, [start, end](DatabaseSession& session) { return totalExpensesOn(session, start, end); });
  co_return co_await std::move(read);
}

double ExpensesDao::totalExpensesOn(DatabaseSession& session, DateTime start, DateTime end) {
  const sqlite::SqlValue args[] = {start.secondsSinceEpoch(), end.secondsSinceEpoch()};
  // SUM over no rows is NULL, which COALESCE turns into 0, so an empty range totals 0. The bounds
  // are the same inclusive ones as in `getExpensesByDateRangeOn`, so list and total cover the same
  // rows.
  const auto rows = session.select(
      "SELECT COALESCE(SUM(amount), 0) AS total FROM expenses WHERE created_at >= ? AND created_at <= ?", args);
  return rows.empty() ? 0.0 : realCell(rows.front(), "total");
}

Stream<std::vector<ExpenseCategoryTotal>> ExpensesDao::watchExpensesByCategory(std::optional<DateTime> startDate,
                                                                               std::optional<DateTime> endDate) {
  return watchQuery<std::vector<ExpenseCategoryTotal>>(
      db(), {"expenses"},
      [startDate, endDate](DatabaseSession& session) { return expensesByCategoryOn(session, startDate, endDate); });
}

std::vector<ExpenseCategoryTotal> ExpensesDao::expensesByCategoryOn(DatabaseSession& session,
                                                                    const std::optional<DateTime>& startDate,
                                                                    const std::optional<DateTime>& endDate) {
  // Amounts of 10 and 5 under one category and 20 under another give 20 with count 1 first, then
  // 15 with count 2. Rows with a NULL category form one group of their own.
  const BoundStatement query =
      reportQuery("SELECT category AS cat, COALESCE(SUM(amount), 0) AS t, COUNT(*) AS c FROM expenses", startDate,
                  endDate, " GROUP BY cat ORDER BY t DESC");
  std::vector<ExpenseCategoryTotal> totals;
  for (const auto& row : session.select(query.sql, query.args)) {
    const ColumnReader cells(row, {}, "expenses");
    // The cells are read by name because the result takes category, count, total, while the SELECT
    // yields the total before the count.
    totals.push_back({cells.text("cat").value_or(kNoCategory), cells.integer("c").value_or(0), realCell(row, "t")});
  }
  return totals;
}

Stream<std::vector<ExpenseDayTotal>> ExpensesDao::watchExpensesByDay(std::optional<DateTime> startDate,
                                                                     std::optional<DateTime> endDate) {
  return watchQuery<std::vector<ExpenseDayTotal>>(
      db(), {"expenses"},
      [startDate, endDate](DatabaseSession& session) { return expensesByDayOn(session, startDate, endDate); });
}

std::vector<ExpenseDayTotal> ExpensesDao::expensesByDayOn(DatabaseSession& session,
                                                          const std::optional<DateTime>& startDate,
                                                          const std::optional<DateTime>& endDate) {
  // Days are cut at local midnight: at UTC-5, an expense stored at 02:00 UTC on the 10th counts
  // for the 9th. The `YYYY-MM-DD` text sorts in calendar order, and a day without expenses has no
  // entry.
  const BoundStatement query =
      reportQuery("SELECT DATE(created_at, 'unixepoch', 'localtime') AS d, COALESCE(SUM(amount), 0) AS t FROM expenses",
                  startDate, endDate, " GROUP BY d ORDER BY d ASC");
  std::vector<ExpenseDayTotal> totals;
  for (const auto& row : session.select(query.sql, query.args)) {
    // The day text of the local calendar, read back as that day's local midnight.
    totals.push_back({DateTime::parse(std::get<std::string>(row.at("d"))), realCell(row, "t")});
  }
  return totals;
}

}  // namespace tarvex
