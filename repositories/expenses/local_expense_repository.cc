// SPDX-License-Identifier: MIT
#include "repositories/expenses/local_expense_repository.h"

#include <utility>

#include "network/providers/stored_rows.h"
#include "repositories/frame/local_writes.h"
#include "repositories/frame/required_reason.h"

namespace tarvex {
// Writes expenses to the local database and hands the stored changes to the interceptor. Each
// method passes commitLocalWrite one lambda that writes within the session and another that turns
// the result into the changes to hand over, then awaits the commit. Update and delete first
// require an administrator and then a reason, so a refusal comes before the write is started.
Task<CommandResult> LocalExpenseRepository::create(Expense expense) {
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  ExpensesCompanion values{.id = expense.id,
                           .category = expense.category,
                           .description = expense.description,
                           .amount = expense.amount,
                           .userId = expense.userId,
                           .createdAt = expense.createdAt};
  auto writing = commitLocalWrite<std::optional<Expense>>(
      interceptor, dao_->attachedDatabase(),
      [values = std::move(values)](DatabaseSession& session) {
        // The row is read back in the same session, so what is handed over is the expense as
        // stored and not the argument.
        return ExpensesDao::selectExpense(session, ExpensesDao::insertExpense(session, values));
      },
      [](const std::optional<Expense>& stored) {
        // When the read finds no row, nothing is handed over and the answer carries an empty id.
        return stored ? StoredChanges{stored_rows::of(*stored, false)} : StoredChanges{};
      },
      "Expense create", {"expenses"});
  const std::optional<Expense> stored = co_await std::move(writing);
  co_return CommandResult::localSuccess(stored ? stored->id : std::string());
}

Task<CommandResult> LocalExpenseRepository::update(Expense expense, std::string reason) {
  interceptor_->requireAdmin();
  // From here on the checked reason replaces the argument, and the hand-over lambda below captures
  // that one.
  reason = requiredReason(reason);
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  // Neither the date nor the paid employee is written: an edit keeps them.
  ExpensesCompanion values{.id = expense.id,
                           .category = expense.category,
                           .description = expense.description,
                           .amount = expense.amount,
                           .userId = expense.userId};
  auto writing = commitLocalWrite<bool>(
      interceptor, dao_->attachedDatabase(),
      [values = std::move(values)](DatabaseSession& session) {
        // Comes before the upsert, so an amount that fails the check is not written.
        ExpensesDao::checkExpenseAmount(values);
        upsertByIdOn(session, expensesTableInfo(), values, "upsertExpense");
        return true;
      },
      [expense, reason](const bool&) { return StoredChanges{stored_rows::of(expense, true, reason)}; },
      "Expense update");
  co_await std::move(writing);
  co_return CommandResult::localSuccess();
}

Task<CommandResult> LocalExpenseRepository::deleteById(std::string id, std::optional<std::string> reason) {
  interceptor_->requireAdmin();
  // A missing reason takes the same path as a blank one, so both are refused alike.
  reason = requiredReason(reason.value_or(""));
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  auto writing = commitLocalWrite<int>(
      interceptor, dao_->attachedDatabase(),
      [id](DatabaseSession& session) { return ExpensesDao::removeExpense(session, id); },
      [id, reason](const int&) { return StoredChanges{storedDelete("expense", id, reason)}; }, "Expense delete",
      {"expenses"});
  co_await std::move(writing);
  co_return CommandResult::localSuccess();
}

}  // namespace tarvex
