// SPDX-License-Identifier: MIT
#include "repositories/fixed_expenses/local_fixed_expense_repository.h"

#include <stdexcept>
#include <utility>

#include "network/providers/stored_rows.h"
#include "repositories/frame/required_reason.h"

namespace tarvex {
namespace {

// The booked expenses, then the fixed expense.
StoredChanges storedBooking(const FixedExpenseBookingResult& result) {
  StoredChanges stored;
  // A result without a fixed expense hands over nothing, even if it lists expenses.
  if (!result.fixedExpense) return stored;
  // The flag is false for a row just inserted and true for one that was changed, as in create and
  // update below. A booking of two expenses thus gives three changes: two with false, then the
  // fixed expense with true.
  for (const Expense& expense : result.booked) stored.push_back(stored_rows::of(expense, false));
  stored.push_back(stored_rows::of(*result.fixedExpense, true));
  return stored;
}

}  // namespace

Task<CommandResult> LocalFixedExpenseRepository::create(FixedExpense fixedExpense) {
  FixedExpensesCompanion values = fieldsBesideCreation<FixedExpensesCompanion>(fixedExpense);
  // The amount is checked before the write is built, so a rejected amount never starts one.
  FixedExpensesDao::checkFixedExpenseAmount(values);
  auto writing = writes_.create(std::move(values), [](const FixedExpense& stored) {
    return StoredChanges{stored_rows::of(stored, false)};
  });
  co_return CommandResult::localSuccess(co_await std::move(writing));
}

Task<CommandResult> LocalFixedExpenseRepository::update(FixedExpense fixedExpense) {
  // The administrator is required before anything else, so a user without that right gets this
  // refusal whatever the form contains.
  interceptor_->requireAdmin();
  // A copy held by the coroutine keeps the interceptor alive across the await below, even if the
  // repository is released meanwhile.
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  FixedExpensesCompanion values = fieldsBesideCreation<FixedExpensesCompanion>(fixedExpense);
  // The stored last generated date stays: the generator may have booked
  // since the form was opened. (A row deleted meanwhile comes back without
  // one and created now, so its schedule starts again from now.)
  values.lastGeneratedDate = ColumnValue<std::optional<DateTime>>::absent();
  FixedExpensesDao::checkFixedExpenseAmount(values);
  auto writing = commitLocalWrite<std::optional<FixedExpense>>(
      interceptor, dao_->attachedDatabase(),
      [values = std::move(values), now = now()](DatabaseSession& session) {
        const std::string id = values.id.value();
        FixedExpensesDao::upsertEditedOn(session, values, now);
        // The row is read back in the same session because the values lack the last generated
        // date: what is handed over must be the row as stored, not the form's fields.
        return selectByIdOn<FixedExpense>(session, fixedExpensesTableInfo(), id);
      },
      [](const std::optional<FixedExpense>& stored) {
        return stored ? StoredChanges{stored_rows::of(*stored, true)} : StoredChanges{};
      },
      "Fixed expense update");
  co_await std::move(writing);
  co_return CommandResult::localSuccess();
}

Task<CommandResult> LocalFixedExpenseRepository::deleteById(std::string id, std::optional<std::string> reason) {
  interceptor_->requireAdmin();
  // A missing reason is treated as an empty one, so both meet the same refusal before any delete
  // is built.
  reason = requiredReason(reason.value_or(""));
  // The id is copied, not moved, because the same statement needs it twice: for the row to remove
  // and for the delete record that carries the reason.
  auto writing = writes_.remove(id, {storedDelete("fixedExpense", id, reason)});
  co_await std::move(writing);
  co_return CommandResult::localSuccess();
}

Task<void> LocalFixedExpenseRepository::updateActive(std::string id, bool active) {
  interceptor_->requireAdmin();
  auto write = dao_->updateActive(std::move(id), active, now());
  co_await std::move(write);
}

Task<void> LocalFixedExpenseRepository::updateLastGeneratedDate(std::string id, DateTime date) {
  // There is no administrator check here or in book, unlike in updateActive: these dates move with
  // the generator's work, which may run with nobody signed in.
  auto write = dao_->updateLastGeneratedDate(std::move(id), date);
  co_await std::move(write);
}

Task<FixedExpenseBookingResult> LocalFixedExpenseRepository::book(FixedExpenseBooking booking) {
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  // One booking touches two tables, so both are named at the end of the call. The booking is moved
  // into the lambda, which then owns it for as long as the write is pending.
  auto writing = commitLocalWrite<FixedExpenseBookingResult>(
      interceptor, dao_->attachedDatabase(),
      [booking = std::move(booking)](DatabaseSession& session) { return FixedExpensesDao::bookOn(session, booking); },
      &storedBooking,
      "Fixed expense booking", {"expenses", "fixed_expenses"});
  co_return co_await std::move(writing);
}

Task<std::vector<Expense>> LocalFixedExpenseRepository::bookDueOnServer(std::string) {
  // The co_return after the throw is never reached, but it makes this function a coroutine, so the
  // error arrives through the task and not out of the call itself.
  throw std::logic_error("This device owns its data: it books its fixed expenses itself");
  co_return std::vector<Expense>{};
}

}  // namespace tarvex
