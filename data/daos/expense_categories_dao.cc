// SPDX-License-Identifier: MIT
#include "data/daos/expense_categories_dao.h"

#include <utility>

#include "data/daos/dao_rows.h"
#include "data/database/query_watcher.h"

namespace tarvex {

Stream<std::vector<ExpenseCategory>> ExpenseCategoriesDao::watchAllCategories() {
  return watchQuery<std::vector<ExpenseCategory>>(db(), {"expense_categories"}, [](DatabaseSession& session) {
    return rowsAs<ExpenseCategory>(session.select("SELECT * FROM expense_categories ORDER BY name ASC"));
  });
}

Task<std::vector<ExpenseCategory>> ExpenseCategoriesDao::getAllCategories() {
  auto read = db().expenseCategories().selectWhere({}, {}, "name ASC");
  co_return rowsAs<ExpenseCategory>(co_await std::move(read));
}

Task<std::optional<ExpenseCategory>> ExpenseCategoriesDao::getCategoryById(std::string id) {
  auto read = selectById(db().expenseCategories(), std::move(id));
  co_return co_await std::move(read);
}

Task<std::string> ExpenseCategoriesDao::createCategory(ExpenseCategoriesCompanion values) {
  auto insert = insertWithId(db().expenseCategories(), std::move(values));
  co_return co_await std::move(insert);
}

Task<void> ExpenseCategoriesDao::upsertCategory(ExpenseCategoriesCompanion values) {
  auto upsert = upsertById(db(), db().expenseCategories(), std::move(values), "upsertCategory");
  co_await std::move(upsert);
}

Task<int> ExpenseCategoriesDao::deleteCategory(std::string id) {
  auto remove = db().expenseCategories().deleteWhere("id = ?", {std::move(id)});
  co_return co_await std::move(remove);
}

}  // namespace tarvex
