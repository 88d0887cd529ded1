// SPDX-License-Identifier: MIT
#include "repositories/fixed_expenses/local_fixed_expense_repository.h"

#include <stdexcept>
#include <utility>

#include "repositories/frame/required_reason.h"

namespace tarvex {
namespace {

// The booked expenses, then the fixed expense: a free coroutine, so the hand-over owns its values.
Task<void> handOverFixedExpenseBooking(std::shared_ptr<SyncInterceptor> interceptor, FixedExpenseBookingResult result) {
  for (const Expense& expense : result.booked) {
    auto handing = interceptor->syncExpense(expense, false);
    co_await std::move(handing);
  }
  if (result.fixedExpense) {
    auto handing = interceptor->syncFixedExpense(*result.fixedExpense, true);
    co_await std::move(handing);
  }
}

}  // namespace

Task<CommandResult> LocalFixedExpenseRepository::create(FixedExpense fixedExpense) {
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  FixedExpensesCompanion values = fieldsBesideCreation<FixedExpensesCompanion>(fixedExpense);
  FixedExpensesDao::checkFixedExpenseAmount(values);
  auto writing = writes_.create(std::move(values), [interceptor](const FixedExpense& stored) {
    return interceptor->syncFixedExpense(stored, false);
  });
  co_return CommandResult::localSuccess(co_await std::move(writing));
}

Task<CommandResult> LocalFixedExpenseRepository::update(FixedExpense fixedExpense) {
  interceptor_->requireAdmin();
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
        return selectByIdOn<FixedExpense>(session, fixedExpensesTableInfo(), id);
      },
      [interceptor](const std::optional<FixedExpense>& stored) {
        return stored ? interceptor->syncFixedExpense(*stored, true) : nothingToHandOver();
      },
      "Fixed expense update");
  co_await std::move(writing);
  co_return CommandResult::localSuccess();
}

Task<CommandResult> LocalFixedExpenseRepository::deleteById(std::string id, std::optional<std::string> reason) {
  interceptor_->requireAdmin();
  reason = requiredReason(reason.value_or(""));
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  auto writing = writes_.remove(id, [interceptor, id, reason] { return interceptor->syncFixedExpenseDelete(id, reason); });
  co_await std::move(writing);
  co_return CommandResult::localSuccess();
}

Task<void> LocalFixedExpenseRepository::updateActive(std::string id, bool active) {
  interceptor_->requireAdmin();
  auto write = dao_->updateActive(std::move(id), active, now());
  co_await std::move(write);
}

Task<void> LocalFixedExpenseRepository::updateLastGeneratedDate(std::string id, DateTime date) {
  auto write = dao_->updateLastGeneratedDate(std::move(id), date);
  co_await std::move(write);
}

Task<FixedExpenseBookingResult> LocalFixedExpenseRepository::book(FixedExpenseBooking booking) {
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  auto writing = commitLocalWrite<FixedExpenseBookingResult>(
      interceptor, dao_->attachedDatabase(),
      [booking = std::move(booking)](DatabaseSession& session) { return FixedExpensesDao::bookOn(session, booking); },
      [interceptor](const FixedExpenseBookingResult& result) {
        return result.fixedExpense ? handOverFixedExpenseBooking(interceptor, result) : nothingToHandOver();
      },
      "Fixed expense booking", {"expenses", "fixed_expenses"});
  co_return co_await std::move(writing);
}

Task<std::vector<Expense>> LocalFixedExpenseRepository::bookDueOnServer(std::string) {
  throw std::logic_error("This device owns its data: it books its fixed expenses itself");
  co_return std::vector<Expense>{};
}

}  // namespace tarvex
