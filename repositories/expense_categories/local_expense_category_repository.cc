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
  auto write = dao_->createCategory(writtenFields(category));
  std::string id = co_await std::move(write);
  auto read = dao_->getCategoryById(id);
  if (std::optional<ExpenseCategory> stored = co_await std::move(read)) {
    auto handOver = handOverLogged(interceptor_->syncExpenseCategory(*stored, false), "Expense category create");
    co_await std::move(handOver);
  }
  co_return CommandResult::localSuccess(id);
}

Task<CommandResult> LocalExpenseCategoryRepository::update(ExpenseCategory category) {
  auto write = dao_->upsertCategory(writtenFields(category));
  co_await std::move(write);
  auto read = dao_->getCategoryById(category.id);
  if (std::optional<ExpenseCategory> stored = co_await std::move(read)) {
    auto handOver = handOverLogged(interceptor_->syncExpenseCategory(*stored, true), "Expense category update");
    co_await std::move(handOver);
  }
  co_return CommandResult::localSuccess();
}

Task<CommandResult> LocalExpenseCategoryRepository::deleteById(std::string id) {
  auto write = dao_->deleteCategory(id);
  co_await std::move(write);
  auto handOver = handOverLogged(interceptor_->syncExpenseCategoryDelete(id), "Expense category delete");
  co_await std::move(handOver);
  co_return CommandResult::localSuccess();
}

}  // namespace tarvex
