// SPDX-License-Identifier: MIT
#include "repositories/expense_categories/local_expense_category_repository.h"

#include <utility>

#include "repositories/frame/hand_over.h"

namespace tarvex {
namespace {

// No creation time: the column's default on insert, the stored one on update.
ExpenseCategoriesCompanion writtenFields(const ExpenseCategory& category) {
  return {.id = category.id, .name = category.name, .iconCode = category.iconCode, .colorValue = category.colorValue};
}

}  // namespace

Task<CommandResult> LocalExpenseCategoryRepository::create(ExpenseCategory category) {
  std::string id = co_await dao_->createCategory(writtenFields(category));
  if (std::optional<ExpenseCategory> stored = co_await dao_->getCategoryById(id)) {
    co_await handOverLogged(interceptor_->syncExpenseCategory(*stored, false), "Expense category create");
  }
  co_return CommandResult::localSuccess(id);
}

Task<CommandResult> LocalExpenseCategoryRepository::update(ExpenseCategory category) {
  co_await dao_->upsertCategory(writtenFields(category));
  if (std::optional<ExpenseCategory> stored = co_await dao_->getCategoryById(category.id)) {
    co_await handOverLogged(interceptor_->syncExpenseCategory(*stored, true), "Expense category update");
  }
  co_return CommandResult::localSuccess();
}

Task<CommandResult> LocalExpenseCategoryRepository::delete_(std::string id) {
  co_await dao_->deleteCategory(id);
  co_await handOverLogged(interceptor_->syncExpenseCategoryDelete(id), "Expense category delete");
  co_return CommandResult::localSuccess();
}

}  // namespace tarvex
