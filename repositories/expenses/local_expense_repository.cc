// SPDX-License-Identifier: MIT
#include "repositories/expenses/local_expense_repository.h"

#include <utility>

#include "repositories/frame/hand_over.h"
#include "repositories/frame/required_reason.h"

namespace tarvex {
Task<CommandResult> LocalExpenseRepository::create(Expense expense) {
  auto write = dao_->createExpense({.id = expense.id,
                                    .category = expense.category,
                                    .description = expense.description,
                                    .amount = expense.amount,
                                    .userId = expense.userId,
                                    .createdAt = expense.createdAt});
  std::string id = co_await std::move(write);
  auto read = dao_->getExpenseById(id);
  if (std::optional<Expense> stored = co_await std::move(read)) {
    auto handOver = handOverLogged(interceptor_->syncExpense(*stored, false), "Expense create");
    co_await std::move(handOver);
  }
  co_return CommandResult::localSuccess(id);
}

Task<CommandResult> LocalExpenseRepository::update(Expense expense, std::string reason) {
  interceptor_->requireAdmin();
  reason = requiredReason(reason);
  // Neither the date nor the paid employee is written: an edit keeps them.
  auto write = dao_->upsertExpense({.id = expense.id,
                                    .category = expense.category,
                                    .description = expense.description,
                                    .amount = expense.amount,
                                    .userId = expense.userId});
  co_await std::move(write);
  auto handOver =
      handOverLogged(interceptor_->syncExpense(std::move(expense), true, std::move(reason)), "Expense update");
  co_await std::move(handOver);
  co_return CommandResult::localSuccess();
}

Task<CommandResult> LocalExpenseRepository::deleteById(std::string id, std::optional<std::string> reason) {
  interceptor_->requireAdmin();
  auto write = dao_->deleteExpense(id);
  co_await std::move(write);
  auto handOver = handOverLogged(interceptor_->syncExpenseDelete(id, std::move(reason)), "Expense delete");
  co_await std::move(handOver);
  co_return CommandResult::localSuccess();
}

}  // namespace tarvex
