// SPDX-License-Identifier: MIT
// Payroll runs: the run rows, and paying and reverting a run with its expense.
#include "data/daos/payroll_dao.h"

#include <utility>

#include "core/l10n/refusal.h"
#include "data/daos/dao_rows.h"
#include "data/daos/expenses_dao.h"
#include "data/database/query_watcher.h"
#include "data/session/database_session.h"
#include "data/sqlite/transaction.h"
#include "data/tables/expenses.h"
#include "data/tables/table_writes.h"
#include "data/validation/number_rules.h"

namespace tarvex {
namespace {

// Stores payroll runs and keeps each payment in step with the expense it books. Paying inserts an
// expense, then marks the run paid and stores the expense's id on it; reverting removes the
// expense and sets the run back to confirmed with that link cleared. The Task members start jobs,
// and most of them hand over to static forms that work on a session and can join a larger job.
// Those forms note the tables they write where they book, revert or delete.
constexpr const char* kPayrollCategory = "Payroll";

// Writes the given columns of the run; a run that is not there is a refusal,
// so that no expense is booked or removed for it.
void updateExistingRun(DatabaseSession& session, const PayrollRunsCompanion& values, const std::string& runId) {
  const ColumnValues columns = values.toColumns();
  // Checked as an update, so columns left out of the value set are not reported as missing.
  checkIntegrity(payrollRunsTableInfo(), columns, /*inserting=*/false, [&] { return values.toString(); });
  const sqlite::SqlValue key[] = {runId};
  // No matching row means the run is gone. The throw leaves the enclosing job, so in payRun and
  // revertPayRun the expense change made just before fails together with it.
  if (updateRows(session, payrollRunsTableInfo(), columns, "id = ?", key) == 0) {
    throw Refusal(RefusalKind::payrollRunNotFound, {runId});
  }
}

// The expense a paid run booked, while it still exists; none for a run that
// is not paid (or whose expense was deleted since, which may be booked again).
std::optional<std::string> bookedExpenseOfPaidRun(DatabaseSession& session, const std::string& runId) {
  const sqlite::SqlValue key[] = {runId};
  const std::optional<PayrollRun> run =
      singleRowAs<PayrollRun>(session.select("SELECT * FROM payroll_runs WHERE id = ?", key));
  if (!run) throw Refusal(RefusalKind::payrollRunNotFound, {runId});
  // Both conditions matter: a run set to paid through updateRunStatus has no expense id unless one
  // was stored earlier, so it counts as not booked and payRunOn will still book its expense.
  if (run->status != PayrollStatus::paid || !run->generatedExpenseId) return std::nullopt;
  // The stored id alone proves nothing, as the expense may have been deleted. With "e1" stored,
  // the result is "e1" while that expense exists and none afterwards.
  if (!ExpensesDao::selectExpense(session, *run->generatedExpenseId)) return std::nullopt;
  return run->generatedExpenseId;
}

}  // namespace

Task<std::string> PayrollDao::createRun(PayrollRunsCompanion values) {
  // One transaction covers the employee lookup and the insert, so the run is written against the
  // same state that was checked.
  auto insert = db().runInTransaction({"payroll_runs"}, [values = std::move(values)](DatabaseSession& session) {
    return createRunOn(session, values);
  });
  co_return co_await std::move(insert);
}

Task<std::optional<PayrollRun>> PayrollDao::getRunById(std::string id) {
  auto read = selectById(db().payrollRuns(), std::move(id));
  co_return co_await std::move(read);
}

Stream<std::vector<PayrollRun>> PayrollDao::watchRuns() {
  return watchQuery<std::vector<PayrollRun>>(db(), {"payroll_runs"},
                                             [](DatabaseSession& session) { return runsOn(session); });
}

std::vector<PayrollRun> PayrollDao::runsOn(DatabaseSession& session) {
  // Newest period first; runs that start at the same moment come in no defined order.
  return rowsAs<PayrollRun>(session.select("SELECT * FROM payroll_runs ORDER BY period_start DESC"));
}

// Accepts a value set without a user, so it also suits partial updates. A given user must be
// non-empty and have a row in users, with a separate refusal for each case.
void PayrollDao::checkRunOn(DatabaseSession& session, const PayrollRunsCompanion& values) {
  if (!values.userId.present()) return;
  const std::string& userId = values.userId.value();
  if (userId.empty()) throw Refusal(RefusalKind::employeeRequired);
  const sqlite::SqlValue key[] = {userId};
  if (session.select("SELECT 1 FROM users WHERE id = ?", key).empty()) {
    throw Refusal(RefusalKind::employeeNotFound, {userId});
  }
}

void PayrollDao::checkItem(const PayrollItemsCompanion& values) {
  // An absent amount passes, since a partial change leaves the stored one alone.
  if (values.amount.present()) requireFiniteAmount(values.amount.value());
}

std::string PayrollDao::createRunOn(DatabaseSession& session, PayrollRunsCompanion values) {
  // Must be tested here, because checkRunOn lets an absent user through.
  if (!values.userId.present()) throw Refusal(RefusalKind::employeeRequired);
  checkRunOn(session, values);
  // The values are this function's own copy, so filling in the id and date does not affect the
  // caller. A given id or date is kept, as for a run that already carries them.
  if (!values.id.present()) values.id = session.stamps().newId();
  if (!values.createdAt.present()) values.createdAt = session.stamps().now();
  insertOn(session, payrollRunsTableInfo(), values);
  return values.id.value();
}

// Changes only the status and updated_at. No expense is booked or removed, and paid_at and the
// expense id stay as stored.
Task<int> PayrollDao::updateRunStatus(std::string id, PayrollStatus status) {
  auto update = db().payrollRuns().update(
      {.status = status, .updatedAt = std::optional<DateTime>(db().stamps().now())}, "id = ?", {std::move(id)});
  co_return co_await std::move(update);
}

int PayrollDao::updateRunStatusOn(DatabaseSession& session, const std::string& id, PayrollStatus status) {
  const PayrollRunsCompanion values{.status = status, .updatedAt = std::optional<DateTime>(session.stamps().now())};
  const sqlite::SqlValue key[] = {id};
  return updateCheckedOn(session, payrollRunsTableInfo(), values, "id = ?", key);
}

std::string PayrollDao::payRunOn(DatabaseSession& session, const std::string& description, const std::string& runId,
                                 const std::string& userId, double amount) {
  // Read in the same job as the writes: a payment retried (a second click, a
  // repeated call) finds the run paid and books nothing more.
  if (std::optional<std::string> booked = bookedExpenseOfPaidRun(session, runId)) return *booked;
  // The same user id goes in twice: once as the expense's user argument and once as the person
  // paid.
  const ExpensesCompanion expense = ExpensesCompanion::insert(kPayrollCategory, description, amount, userId,
                                                              {.paidToUserId = std::optional<std::string>(userId)});
  // Groups the two writes even when the caller's job contains others; release is reached only
  // after both have succeeded.
  sqlite::Savepoint paying(session.connection(), "pay_run");
  // The expense goes first because the run stores its id.
  std::string expenseId = ExpensesDao::insertExpense(session, expense);
  // Read once, so paid_at and updated_at hold the same moment.
  const DateTime now = session.stamps().now();
  updateExistingRun(session,
                    {.status = PayrollStatus::paid,
                     .generatedExpenseId = std::optional<std::string>(expenseId),
                     .paidAt = std::optional<DateTime>(now),
                     .updatedAt = std::optional<DateTime>(now)},
                    runId);
  paying.release();
  session.noteWrites({"expenses", "payroll_runs"});
  return expenseId;
}

// Looking for an earlier booking and writing the new one share a transaction. A second call for
// the same run therefore gets the first expense's id back, whatever description or amount it
// passes.
Task<std::string> PayrollDao::payRun(std::string description, std::string runId, std::string userId, double amount) {
  auto job = [description = std::move(description), runId = std::move(runId), userId = std::move(userId),
              amount](DatabaseSession& session) { return payRunOn(session, description, runId, userId, amount); };
  auto transaction = db().runInTransaction({"expenses", "payroll_runs"}, std::move(job));
  co_return co_await std::move(transaction);
}

Task<void> PayrollDao::revertPayRun(std::string expenseId, std::string runId, double expectedAmount) {
  auto job = [expenseId = std::move(expenseId), runId = std::move(runId), expectedAmount](DatabaseSession& session) {
    revertPayRunOn(session, expenseId, runId, expectedAmount);
  };
  auto transaction = db().runInTransaction({"expenses", "payroll_runs"}, std::move(job));
  co_await std::move(transaction);
}

// Opens no savepoint of its own, so a caller should already be in a transaction, as revertPayRun
// is; otherwise a missing run would be refused after the expense was removed.
void PayrollDao::revertPayRunOn(DatabaseSession& session, const std::string& expenseId, const std::string& runId,
                                double expectedAmount) {
  // Both refusals come before the first write. If 1200 was booked and the expense now says 1250, a
  // call expecting 1200 changes nothing.
  const std::optional<Expense> expense = ExpensesDao::selectExpense(session, expenseId);
  if (!expense) throw Refusal(RefusalKind::payrollExpenseGone);
  // Exact on purpose: any edit of the booked amount must be settled in the expenses first.
  if (expense->amount != expectedAmount) throw Refusal(RefusalKind::payrollExpenseChanged);
  ExpensesDao::removeExpense(session, expenseId);
  // The empty optionals are given values that store null, clearing the expense id and paid_at.
  // Leaving the fields out would keep the old ones, and the run would still point at the removed
  // expense.
  updateExistingRun(session,
                    {.status = PayrollStatus::confirmed,
                     .generatedExpenseId = std::optional<std::string>(),
                     .paidAt = std::optional<DateTime>(),
                     .updatedAt = std::optional<DateTime>(session.stamps().now())},
                    runId);
  session.noteWrites({"expenses", "payroll_runs"});
}

Task<void> PayrollDao::upsertRun(PayrollRunsCompanion values) {
  auto upsert = upsertById(db(), db().payrollRuns(), std::move(values), "upsertRun");
  co_await std::move(upsert);
}

Task<int> PayrollDao::deleteRun(std::string id) {
  auto remove = db().run({"payroll_items", "payroll_runs"},
                         [id = std::move(id)](DatabaseSession& session) { return deleteRunOn(session, id); });
  co_return co_await std::move(remove);
}

int PayrollDao::deleteRunOn(DatabaseSession& session, const std::string& id) {
  const sqlite::SqlValue key[] = {id};
  // Items go first so that none is left naming a run that no longer exists.
  deleteRows(session, payrollItemsTableInfo(), "run_id = ?", key);
  const int deleted = deleteRows(session, payrollRunsTableInfo(), "id = ?", key);
  session.noteWrites({"payroll_items", "payroll_runs"});
  // Counts runs only: deleting a run with three items gives 1, and an unknown id gives 0. The
  // expense of a paid run is not touched here.
  return deleted;
}

}  // namespace tarvex
