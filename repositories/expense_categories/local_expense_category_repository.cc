// SPDX-License-Identifier: MIT
#include "repositories/expense_categories/local_expense_category_repository.h"

#include <utility>


namespace tarvex {

// Turns category commands into local table writes through writes_. Create and update both leave
// the creation time out of the values; update goes through an upsert, so a missing row does not
// make it fail.
Task<CommandResult> LocalExpenseCategoryRepository::create(ExpenseCategory category) {
  return localSuccessWithId(writes_.create(fieldsBesideCreation<ExpenseCategoriesCompanion>(category)));
}

Task<CommandResult> LocalExpenseCategoryRepository::update(ExpenseCategory category) {
  return localSuccessAfter(
      writes_.upsert(fieldsBesideCreation<ExpenseCategoriesCompanion>(category), "upsertCategory"));
}

Task<CommandResult> LocalExpenseCategoryRepository::deleteById(std::string id) {
  return localSuccessAfter(writes_.remove(std::move(id)));
}

}  // namespace tarvex
