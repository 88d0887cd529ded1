// SPDX-License-Identifier: MIT
#include "repositories/expense_categories/local_expense_category_repository.h"

#include <utility>


namespace tarvex {
namespace {

// No creation time: the column's default on insert, the stored one on update.
ExpenseCategoriesCompanion writtenFields(const ExpenseCategory& category) {
  ExpenseCategoriesCompanion values = ExpenseCategoriesCompanion::of(category);
  values.createdAt = {};
  return values;
}

}  // namespace

Task<CommandResult> LocalExpenseCategoryRepository::create(ExpenseCategory category) {
  return localSuccessWithId(writes_.create(writtenFields(category)));
}

Task<CommandResult> LocalExpenseCategoryRepository::update(ExpenseCategory category) {
  return localSuccessAfter(writes_.upsert(writtenFields(category), "upsertCategory"));
}

Task<CommandResult> LocalExpenseCategoryRepository::deleteById(std::string id) {
  return localSuccessAfter(writes_.remove(std::move(id)));
}

}  // namespace tarvex
