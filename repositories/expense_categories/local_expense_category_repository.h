// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "data/daos/expense_categories_dao.h"
#include "network/sync/sync_interceptor.h"
#include "network/providers/stored_rows.h"
#include "repositories/frame/local_writes.h"
#include "repositories/expense_categories/expense_category_repository.h"

namespace tarvex {

// Keeps the expense categories in this device's database. Reads come straight from the DAO, while
// each write goes through writes_, which ties the table to the interceptor and to the
// "expenseCategory" row mapping.
class LocalExpenseCategoryRepository final : public ExpenseCategoryRepository {
 public:
  LocalExpenseCategoryRepository(std::shared_ptr<ExpenseCategoriesDao> dao,
                                 std::shared_ptr<SyncInterceptor> interceptor)
      : dao_(std::move(dao)), interceptor_(std::move(interceptor)) {}

  Task<CommandResult> create(ExpenseCategory category) override;
  Task<CommandResult> update(ExpenseCategory category) override;
  Task<CommandResult> deleteById(std::string id) override;
  Task<std::vector<ExpenseCategory>> getAll() override { return dao_->getAllCategories(); }
  Stream<std::vector<ExpenseCategory>> watchAll() override { return dao_->watchAllCategories(); }

 private:
  std::shared_ptr<ExpenseCategoriesDao> dao_;
  std::shared_ptr<SyncInterceptor> interceptor_;
  // Built from dao_ and interceptor_, so it must stay declared below them; placed above, it would
  // read both before they are constructed. A null dao_ is not allowed, as it is dereferenced here.
  SyncedTableWrites<ExpenseCategoriesTable> writes_{
      dao_->attachedDatabase(),
      interceptor_,
      "Expense category",
      {&stored_rows::of, "expenseCategory"}};
};

}  // namespace tarvex
