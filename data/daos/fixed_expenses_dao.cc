// SPDX-License-Identifier: MIT
#include "data/daos/fixed_expenses_dao.h"

#include <utility>

#include "data/daos/dao_rows.h"
#include "data/daos/sql_conditions.h"
#include "data/database/query_watcher.h"

namespace tarvex {
namespace {

BoundStatement listQuery(const FixedExpenseFilter& filter) {
  SqlConditions conditions;
  if (filter.active) conditions.add("active = ?", {std::int64_t{*filter.active ? 1 : 0}});
  if (isGivenText(filter.category)) conditions.add("category = ?", {*filter.category});
  if (isGivenText(filter.searchQuery)) {
    const std::string pattern = containsPattern(*filter.searchQuery);
    conditions.add("(description LIKE ? OR category LIKE ?)", {pattern, pattern});
  }
  return std::move(conditions).bound("SELECT * FROM fixed_expenses", " ORDER BY created_at DESC");
}

}  // namespace

Task<std::string> FixedExpensesDao::createFixedExpense(FixedExpensesCompanion values) {
  auto insert = insertWithId(db().fixedExpenses(), std::move(values));
  co_return co_await std::move(insert);
}

Task<std::optional<FixedExpense>> FixedExpensesDao::getFixedExpenseById(std::string id) {
  auto read = selectById(db().fixedExpenses(), std::move(id));
  co_return co_await std::move(read);
}

Task<std::vector<FixedExpense>> FixedExpensesDao::getAllFixedExpenses() {
  auto read = db().fixedExpenses().selectWhere({}, {}, "created_at DESC");
  co_return rowsAs<FixedExpense>(co_await std::move(read));
}

Task<std::vector<FixedExpense>> FixedExpensesDao::getActiveFixedExpenses() {
  auto read = db().fixedExpenses().selectWhere("active = 1", {}, "created_at ASC");
  co_return rowsAs<FixedExpense>(co_await std::move(read));
}

Stream<std::vector<FixedExpense>> FixedExpensesDao::watchAllFixedExpenses(FixedExpenseFilter filter) {
  return watchQuery<std::vector<FixedExpense>>(
      db(), {"fixed_expenses"}, [query = listQuery(filter)](DatabaseSession& session) {
        return rowsAs<FixedExpense>(session.select(query.sql, query.args));
      });
}

Task<int> FixedExpensesDao::updateActive(std::string id, bool active) {
  auto update = db().fixedExpenses().update({.active = active}, "id = ?", {std::move(id)});
  co_return co_await std::move(update);
}

Task<int> FixedExpensesDao::updateLastGeneratedDate(std::string id, DateTime date) {
  auto update = db().fixedExpenses().update({.lastGeneratedDate = std::optional<DateTime>(date)}, "id = ?",
                                            {std::move(id)});
  co_return co_await std::move(update);
}

Task<void> FixedExpensesDao::upsertFixedExpense(FixedExpensesCompanion values) {
  auto upsert = upsertById(db(), db().fixedExpenses(), std::move(values), "upsertFixedExpense");
  co_await std::move(upsert);
}

Task<int> FixedExpensesDao::deleteFixedExpense(std::string id) {
  auto remove = db().fixedExpenses().deleteWhere("id = ?", {std::move(id)});
  co_return co_await std::move(remove);
}

}  // namespace tarvex
