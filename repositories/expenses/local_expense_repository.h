// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "data/daos/expenses_dao.h"
#include "network/sync/sync_interceptor.h"
#include "repositories/expenses/expense_repository.h"

namespace tarvex {

// Answers reads from the DAO over the device's own database: getAll as one list, the watch methods
// as streams. Filters and date bounds pass through unchanged, so the DAO alone decides how rows
// are selected, grouped and ordered. The repository shares ownership of the DAO and of the sync
// interceptor, and the reads here use only the DAO.
class LocalExpenseRepository final : public ExpenseRepository {
 public:
  // Neither pointer is checked here, and the reads dereference dao_ directly, so the DAO must not
  // be null.
  LocalExpenseRepository(std::shared_ptr<ExpensesDao> dao, std::shared_ptr<SyncInterceptor> interceptor)
      : dao_(std::move(dao)), interceptor_(std::move(interceptor)) {}

  Task<CommandResult> create(Expense expense) override;
  Task<CommandResult> update(Expense expense, std::string reason) override;
  Task<CommandResult> deleteById(std::string id, std::optional<std::string> reason) override;
  Task<std::vector<Expense>> getAll() override { return dao_->getAllExpenses(); }
  Stream<std::vector<Expense>> watchAll() override { return dao_->watchAllExpenses(); }
  Stream<std::vector<Expense>> watchAllExpenses(ExpenseFilter filter) override {
    return dao_->watchAllExpenses(std::move(filter));
  }
  Stream<std::vector<ExpenseCategoryTotal>> watchExpensesByCategory(std::optional<DateTime> startDate,
                                                                    std::optional<DateTime> endDate) override {
    // Either bound may be empty; it is passed on as it is, not replaced by a default date.
    return dao_->watchExpensesByCategory(startDate, endDate);
  }
  Stream<std::vector<ExpenseDayTotal>> watchExpensesByDay(std::optional<DateTime> startDate,
                                                          std::optional<DateTime> endDate) override {
    return dao_->watchExpensesByDay(startDate, endDate);
  }

 private:
  std::shared_ptr<ExpensesDao> dao_;
  std::shared_ptr<SyncInterceptor> interceptor_;
};

}  // namespace tarvex
