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
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  auto writing = writes_.create(writtenFields(category), [interceptor](const ExpenseCategory& stored) {
    return interceptor->syncExpenseCategory(stored, false);
  });
  co_return CommandResult::localSuccess(co_await std::move(writing));
}

Task<CommandResult> LocalExpenseCategoryRepository::update(ExpenseCategory category) {
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  auto writing = writes_.upsert(writtenFields(category), "upsertCategory", [interceptor](const ExpenseCategory& stored) {
    return interceptor->syncExpenseCategory(stored, true);
  });
  co_await std::move(writing);
  co_return CommandResult::localSuccess();
}

Task<CommandResult> LocalExpenseCategoryRepository::deleteById(std::string id) {
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  auto writing = writes_.remove(id, [interceptor, id] { return interceptor->syncExpenseCategoryDelete(id); });
  co_await std::move(writing);
  co_return CommandResult::localSuccess();
}

}  // namespace tarvex
