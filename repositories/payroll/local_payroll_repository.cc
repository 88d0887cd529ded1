// SPDX-License-Identifier: MIT
#include "repositories/payroll/local_payroll_repository.h"

#include <utility>
#include <vector>

#include "core/l10n/refusal.h"
#include "data/daos/expenses_dao.h"
#include "data/daos/sales_dao.h"
#include "data/daos/working_turns_dao.h"
#include "network/providers/stored_rows.h"
#include "repositories/frame/local_writes.h"
#include "repositories/frame/required_reason.h"

namespace tarvex {
namespace {

// A payroll write that hands nothing over: runs, lines and settings stay on
// this device.
template <class R>
Task<R> commitPayrollWrite(std::shared_ptr<SyncInterceptor> interceptor, AppDatabase& database,
                           std::function<R(DatabaseSession&)> write) {
  // The empty StoredChanges is what keeps payroll rows on the device while the write still goes
  // through the interceptor's commit. The interceptor is taken by value, so the coroutine's frame
  // keeps it alive until the commit has finished; the database is only a reference and must
  // outlive the task.
  auto writing = interceptor->commitWithHandOver<R>(database, {}, std::move(write),
                                                    [](const R&) { return StoredChanges{}; });
  co_return co_await std::move(writing);
}

}  // namespace

Task<PayrollSuggestionInputs> LocalPayrollRepository::suggestionInputs(std::string userId, DateTime start,
                                                                       DateTime end) {
  auto reading = dao_->attachedDatabase().run({}, [userId, start, end](DatabaseSession& session) {
    PayrollSuggestionInputs inputs;
    inputs.config = PayrollDao::getConfigForUserOn(session, userId);
    // This filter names no user, so the turns of everyone in the period come back and the opener
    // is checked one by one below.
    for (WorkingTurnWithUser& turn :
         WorkingTurnsDao::getWorkingTurnsOn(session, WorkingTurnFilter{.startDate = start, .endDate = end})) {
      if (turn.workingTurn.openedByUserId == userId) inputs.turns.push_back(std::move(turn.workingTurn));
    }
    // Unlike the turn filter, this one carries the user, so no further check is needed in the
    // loop. Sales of 12.50 and 7.50 give a salesTotal of 20; a period without sales leaves it at
    // 0.
    const TransactionFilter sales{.startDate = start, .endDate = end, .userId = userId};
    for (const TransactionItem& sale : SalesDao::getTransactionsOn(session, sales)) inputs.salesTotal += sale.sale.total;
    return inputs;
  });
  co_return co_await std::move(reading);
}

Task<std::string> LocalPayrollRepository::createRun(PayrollRunsCompanion run, std::vector<PayrollItemsCompanion> lines) {
  return commitPayrollWrite<std::string>(
      interceptor_, dao_->attachedDatabase(),
      [run = std::move(run), lines = std::move(lines)](DatabaseSession& session) {
        return PayrollDao::createRunWithItemsOn(session, run, lines);
      });
}

Task<std::string> LocalPayrollRepository::addItem(PayrollItemsCompanion values) {
  // This method is not a coroutine, so a missing run id throws at the call itself, before a task
  // exists. Only the field's presence is checked here; whether the run exists is left to the
  // write.
  if (!values.runId.present()) throw std::invalid_argument("addItem needs the run's id");
  return commitPayrollWrite<std::string>(
      interceptor_, dao_->attachedDatabase(),
      [values = std::move(values)](DatabaseSession& session) { return PayrollDao::addItemOn(session, values); });
}

Task<void> LocalPayrollRepository::updateItemAmount(std::string id, double amount) {
  auto writing = commitPayrollWrite<int>(interceptor_, dao_->attachedDatabase(), [id, amount](DatabaseSession& session) {
    return PayrollDao::updateItemAmountOn(session, id, amount);
  });
  // The write's int result is dropped: the caller learns only that the write finished or threw.
  co_await std::move(writing);
}

Task<int> LocalPayrollRepository::deleteItem(std::string id) {
  return commitPayrollWrite<int>(interceptor_, dao_->attachedDatabase(),
                                 [id](DatabaseSession& session) { return PayrollDao::deleteItemOn(session, id); });
}

// Goes through commitPayrollWrite, so even a change to paid hands nothing over from here; only
// payRun and revertPayRun hand over an expense change.
Task<void> LocalPayrollRepository::updateRunStatus(std::string id, PayrollStatus status) {
  auto writing = commitPayrollWrite<int>(interceptor_, dao_->attachedDatabase(), [id, status](DatabaseSession& session) {
    return PayrollDao::updateRunStatusOn(session, id, status);
  });
  co_await std::move(writing);
}

Task<PayrollPayment> LocalPayrollRepository::payRun(std::string runId, std::string description) {
  // The booked expense is handed over like any expense; a retried payment
  // that booked nothing new hands nothing over.
  struct Paid {
    PayrollPayment payment;
    // Set only when this call booked the expense; the hand-over callback looks at nothing else to
    // decide whether there is something to send.
    std::optional<Expense> booked;
  };
  // A copy of the pointer in the coroutine's frame keeps the interceptor alive across the wait,
  // even if this repository is released meanwhile.
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  auto writing = interceptor->commitWithHandOver<Paid>(
      dao_->attachedDatabase(), {},
      [runId, description](DatabaseSession& session) {
        // Must be read before the payment below, which marks the run paid: read afterwards, a
        // first payment would look like a repeated one and its expense would not be handed over.
        const std::optional<PayrollRun> before = selectByIdOn<PayrollRun>(session, payrollRunsTableInfo(), runId);
        // A repeat needs all three: status paid, an expense id on the run, and that expense still
        // stored. With expense e1 recorded and present, booked stays empty and only the payment is
        // answered; if the row of e1 is gone, the expense the payment answers with is handed over
        // as new.
        const bool alreadyPaid = before && before->status == PayrollStatus::paid && before->generatedExpenseId &&
                                 ExpensesDao::selectExpense(session, *before->generatedExpenseId);
        auto [expenseId, total] = PayrollDao::payRunFromLinesOn(session, description, runId);
        Paid paid{{expenseId, total}, std::nullopt};
        // Read back in the same session, so the hand-over carries the row as stored, not values
        // put together here.
        if (!alreadyPaid) paid.booked = ExpensesDao::selectExpense(session, expenseId);
        return paid;
      },
      [](const Paid& paid) { return paid.booked ? StoredChanges{stored_rows::of(*paid.booked, false)} : StoredChanges{}; });
  Paid paid = co_await std::move(writing);
  co_return paid.payment;
}

Task<void> LocalPayrollRepository::revertPayRun(std::string runId, std::string reason) {
  try {
    // The administrator check comes before the reason check, so a user who fails both gets
    // notPermitted. Both run before the transaction starts, so a refusal here leaves the database
    // untouched.
    interceptor_->requireAdmin();
  } catch (const Refusal&) {
    throw Refusal(RefusalKind::notPermitted);  // the payroll screen's wording of the administrator rule
  }
  // The value requiredReason returns replaces the argument, and that value travels with the
  // expense's deletion.
  reason = requiredReason(reason);
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  // The job answers the id of the expense it removed, which the second callback needs to build the
  // delete; the caller of revertPayRun never sees it.
  auto writing = interceptor->commitWithHandOver<std::string>(
      dao_->attachedDatabase(), {},
      [runId](DatabaseSession& session) { return PayrollDao::revertPayRunFromLinesOn(session, runId); },
      [reason](const std::string& expenseId) { return StoredChanges{storedDelete("expense", expenseId, reason)}; });
  co_await std::move(writing);
}

Task<std::string> LocalPayrollRepository::upsertConfig(EmployeePayrollConfigCompanion values) {
  if (!values.userId.present()) throw std::invalid_argument("upsertConfig needs the user's id");
  return commitPayrollWrite<std::string>(interceptor_, dao_->attachedDatabase(),
                                         [values = std::move(values)](DatabaseSession& session) mutable {
                                           // The lambda is mutable so that it can move its
                                           // captured values into the call; a second run of the
                                           // same closure would find them moved from.
                                           return PayrollDao::upsertConfigOn(session, std::move(values));
                                         });
}

}  // namespace tarvex
