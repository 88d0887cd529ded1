// SPDX-License-Identifier: MIT
// Payroll lines and the employees' payroll settings.
#include <utility>

#include "core/l10n/refusal.h"
#include "data/daos/dao_rows.h"
#include "data/daos/expenses_dao.h"
#include "data/daos/payroll_dao.h"
#include "data/database/query_watcher.h"
#include "data/session/database_session.h"
#include "data/tables/table_writes.h"

namespace tarvex {
namespace {

// Rows that share a created_at have no further sort key, so their order among themselves is left
// to SQLite.
constexpr const char* kItemsOfRun = "SELECT * FROM payroll_items WHERE run_id = ? ORDER BY created_at ASC";
constexpr const char* kConfigOfUser = "SELECT * FROM employee_payroll_config WHERE user_id = ?";

std::vector<PayrollItem> itemsOfRun(DatabaseSession& session, const std::string& runId) {
  const sqlite::SqlValue key[] = {runId};
  return rowsAs<PayrollItem>(session.select(kItemsOfRun, key));
}

// No row gives an empty optional. Nothing here limits the result to one row, so a user with two
// rows makes the read throw, and upsertConfigOn, which starts with this lookup, fails the same way
// instead of choosing one.
std::optional<EmployeePayrollConfigData> configOfUser(DatabaseSession& session, const std::string& userId) {
  const sqlite::SqlValue key[] = {userId};
  return singleRowAs<EmployeePayrollConfigData>(session.select(kConfigOfUser, key));
}

}  // namespace

// ---- Lines ----------------------------------------------------------------

Task<std::string> PayrollDao::addItem(PayrollItemsCompanion values) {
  // Unlike addItemOn, this goes to the table helper without first reading the run's status.
  auto insert = insertWithId(db().stamps(), db().payrollItems(), std::move(values));
  co_return co_await std::move(insert);
}

Task<std::optional<PayrollItem>> PayrollDao::getItemById(std::string id) {
  auto read = selectById(db().payrollItems(), std::move(id));
  co_return co_await std::move(read);
}

Task<std::vector<PayrollItem>> PayrollDao::getItemsForRun(std::string runId) {
  return runForKey(std::move(runId), itemsOfRun);
}

std::vector<PayrollItem> PayrollDao::getItemsForRunOn(DatabaseSession& session, const std::string& runId) {
  return itemsOfRun(session, runId);
}

Stream<std::vector<PayrollItem>> PayrollDao::watchItemsForRun(std::string runId) {
  // The job owns its copy of the run's id because the query runs again after this method has
  // returned. A write that announces payroll_items is what triggers a new evaluation, so each
  // write path has to name that table.
  return watchQuery<std::vector<PayrollItem>>(
      db(), {"payroll_items"},
      [runId = std::move(runId)](DatabaseSession& session) { return itemsOfRun(session, runId); });
}

Stream<std::vector<PayrollItem>> PayrollDao::watchAllItems() {
  return watchQuery<std::vector<PayrollItem>>(db(), {"payroll_items"},
                                              [](DatabaseSession& session) { return allItemsOn(session); });
}

std::vector<PayrollItem> PayrollDao::allItemsOn(DatabaseSession& session) {
  return rowsAs<PayrollItem>(session.select("SELECT * FROM payroll_items ORDER BY created_at ASC"));
}

Task<int> PayrollDao::updateItemAmount(std::string id, double amount) {
  // Only the amount is set, so the line's other columns keep their values. An id without a row
  // changes 0 rows and is no error.
  auto update = db().payrollItems().update({.amount = amount}, "id = ?", {std::move(id)});
  co_return co_await std::move(update);
}

Task<void> PayrollDao::upsertItem(PayrollItemsCompanion values) {
  auto upsert = upsertById(db(), db().payrollItems(), std::move(values), "upsertItem");
  co_await std::move(upsert);
}

Task<int> PayrollDao::deleteItem(std::string id) {
  auto remove = db().payrollItems().deleteWhere("id = ?", {std::move(id)});
  co_return co_await std::move(remove);
}

// ---- Employee settings ------------------------------------------------------

Task<std::optional<EmployeePayrollConfigData>> PayrollDao::getConfigForUser(std::string userId) {
  // The list names the tables a job writes. It is empty here because the job only reads, so no
  // watcher is woken.
  auto read =
      db().run({}, [userId = std::move(userId)](DatabaseSession& session) { return configOfUser(session, userId); });
  co_return co_await std::move(read);
}

std::optional<EmployeePayrollConfigData> PayrollDao::getConfigForUserOn(DatabaseSession& session,
                                                                        const std::string& userId) {
  return configOfUser(session, userId);
}

Stream<std::optional<EmployeePayrollConfigData>> PayrollDao::watchConfigForUser(std::string userId) {
  return watchQuery<std::optional<EmployeePayrollConfigData>>(
      db(), {"employee_payroll_config"},
      [userId = std::move(userId)](DatabaseSession& session) { return configOfUser(session, userId); });
}

Stream<std::vector<EmployeePayrollConfigData>> PayrollDao::watchAllConfigs() {
  return watchQuery<std::vector<EmployeePayrollConfigData>>(
      db(), {"employee_payroll_config"}, [](DatabaseSession& session) { return allConfigsOn(session); });
}

std::vector<EmployeePayrollConfigData> PayrollDao::allConfigsOn(DatabaseSession& session) {
  return rowsAs<EmployeePayrollConfigData>(session.select("SELECT * FROM employee_payroll_config"));
}

Task<std::optional<EmployeePayrollConfigData>> PayrollDao::getConfigById(std::string id) {
  auto read = selectById(db().employeePayrollConfig(), std::move(id));
  co_return co_await std::move(read);
}

Task<std::string> PayrollDao::upsertConfig(EmployeePayrollConfigCompanion values) {
  // Checked before the job is handed to the database, so a call without a user id never reaches
  // the worker. upsertConfigOn repeats the check because other jobs call it directly.
  if (!values.userId.present()) throw std::invalid_argument("upsertConfig needs the user's id");
  // The job is mutable because it moves the captured values out, which leaves nothing useful for a
  // second call: it is good for one run.
  auto job = [values = std::move(values)](DatabaseSession& session) mutable {
    return upsertConfigOn(session, std::move(values));
  };
  auto upsert = db().run({"employee_payroll_config"}, std::move(job));
  co_return co_await std::move(upsert);
}

// Looks the user up first and lets the result choose between insert and update. The lookup and the
// write must stay in the same job, or another write could add the user's row in between and leave
// two.
std::string PayrollDao::upsertConfigOn(DatabaseSession& session, EmployeePayrollConfigCompanion values) {
  if (!values.userId.present()) throw std::invalid_argument("upsertConfig needs the user's id");
  session.noteWrites({"employee_payroll_config"});
  const TableInfo& table = employeePayrollConfigTableInfo();
  const std::string userId = values.userId.value();
  const std::optional<EmployeePayrollConfigData> stored = configOfUser(session, userId);
  if (!stored) {
    // Only gaps are filled: an id or creation time given by the caller is kept. updated_at is not
    // stamped on this path.
    if (!values.id.present()) values.id = session.stamps().newId();
    if (!values.createdAt.present()) values.createdAt = session.stamps().now();
    const ColumnValues columns = values.toColumns();
    checkIntegrity(table, columns, /*inserting=*/true, [&] { return values.toString(); });
    insertRow(session, table, columns);
    return values.id.value();
  }
  // Replaces any updated_at the caller gave. Columns that were not given stay absent and keep
  // their stored values, and the creation time is not filled in as it is for an insert.
  values.updatedAt = std::optional<DateTime>(session.stamps().now());
  const ColumnValues columns = values.toColumns();
  checkIntegrity(table, columns, /*inserting=*/false, [&] { return values.toString(); });
  const sqlite::SqlValue key[] = {userId};
  // The row is found by user and not by id, because the id itself may be among the columns
  // written. With stored id "c1", values without an id answer "c1"; values with id "c2" rename the
  // row and answer "c2".
  updateRows(session, table, columns, "user_id = ?", key);
  // A given id replaces the stored one: answer the id the row has now.
  return values.id.present() ? values.id.value() : stored->id;
}

Task<int> PayrollDao::deleteConfig(std::string userId) {
  auto remove = db().run({"employee_payroll_config"},
                         [userId = std::move(userId)](DatabaseSession& session) { return deleteConfigOn(session, userId); });
  co_return co_await std::move(remove);
}

int PayrollDao::deleteConfigOn(DatabaseSession& session, const std::string& userId) {
  const sqlite::SqlValue key[] = {userId};
  // A user without settings gives 0, and the table is noted even then.
  const int deleted = deleteRows(session, employeePayrollConfigTableInfo(), "user_id = ?", key);
  session.noteWrites({"employee_payroll_config"});
  return deleted;
}

}  // namespace tarvex

namespace tarvex {
namespace {

std::optional<PayrollRun> runOfLines(DatabaseSession& session, const std::string& runId) {
  return selectByIdOn<PayrollRun>(session, payrollRunsTableInfo(), runId);
}

// A paid run's lines are what its expense booked: they no longer change.
void requireEditableRun(DatabaseSession& session, const std::string& runId) {
  const std::optional<PayrollRun> run = runOfLines(session, runId);
  // A missing run is refused here, since a new line would belong to nothing. requireEditableLine
  // is more lenient and lets a missing line pass.
  if (!run) throw Refusal(RefusalKind::payrollRunNotFound, {runId});
  if (run->status == PayrollStatus::paid) throw Refusal(RefusalKind::payrollRunLocked);
}

// Goes from the line to its run to learn whether the run is paid. For an unknown line it returns
// quietly, and the caller's update or delete then matches no row and answers 0. A line whose run
// no longer exists can still be changed.
void requireEditableLine(DatabaseSession& session, const std::string& itemId) {
  const std::optional<PayrollItem> item = selectByIdOn<PayrollItem>(session, payrollItemsTableInfo(), itemId);
  if (!item) return;  // nothing to change
  const std::optional<PayrollRun> run = runOfLines(session, item->runId);
  if (run && run->status == PayrollStatus::paid) throw Refusal(RefusalKind::payrollRunLocked);
}

}  // namespace

std::string PayrollDao::createRunWithItemsOn(DatabaseSession& session, PayrollRunsCompanion run,
                                             std::vector<PayrollItemsCompanion> lines) {
  // All amounts are checked before the first insert. With lines of 1200 and NaN the second one
  // refuses the call while neither the run nor the first line has been written.
  for (const PayrollItemsCompanion& line : lines) checkItem(line);
  const std::string runId = createRunOn(session, std::move(run));
  for (PayrollItemsCompanion& line : lines) {
    // Replaces any run id the line came with, so the lines cannot end up under another run.
    line.runId = runId;
    if (!line.id.present()) line.id = session.stamps().newId();
    if (!line.createdAt.present()) line.createdAt = session.stamps().now();
    insertOn(session, payrollItemsTableInfo(), line);
  }
  session.noteWrites({"payroll_runs", "payroll_items"});
  return runId;
}

// Deductions are negative, so 1000, 250.5 and -100 give 1150.5. Payment and reversal both sum
// through here because the reversal compares amounts exactly and the order of adding doubles
// matters: 0.1 + 0.2 + 0.3 gives 0.6000000000000001, while 0.3 + 0.2 + 0.1 gives 0.6. Changing the
// order or rounding in only one of them would make unchanged runs look modified.
double PayrollDao::runTotalOn(DatabaseSession& session, const std::string& runId) {
  double total = 0;
  for (const PayrollItem& item : itemsOfRun(session, runId)) total += item.amount;
  return total;
}

std::string PayrollDao::addItemOn(DatabaseSession& session, PayrollItemsCompanion values) {
  checkItem(values);
  // Read in the same session as the insert below, so the status checked is the one the line is
  // added under.
  requireEditableRun(session, values.runId.value());
  if (!values.id.present()) values.id = session.stamps().newId();
  if (!values.createdAt.present()) values.createdAt = session.stamps().now();
  insertOn(session, payrollItemsTableInfo(), values);
  session.noteWrites({"payroll_items"});
  return values.id.value();
}

int PayrollDao::updateItemAmountOn(DatabaseSession& session, const std::string& id, double amount) {
  // The amount is wrapped in a companion so that it meets the same finite-number rule as an added
  // line. This comes before the lock check, so NaN is refused as an amount even on a paid run.
  const PayrollItemsCompanion values{.amount = amount};
  checkItem(values);
  requireEditableLine(session, id);
  const sqlite::SqlValue key[] = {id};
  const int changed = updateRows(session, payrollItemsTableInfo(), values.toColumns(), "id = ?", key);
  session.noteWrites({"payroll_items"});
  return changed;
}

int PayrollDao::deleteItemOn(DatabaseSession& session, const std::string& id) {
  requireEditableLine(session, id);
  const sqlite::SqlValue key[] = {id};
  const int deleted = deleteRows(session, payrollItemsTableInfo(), "id = ?", key);
  session.noteWrites({"payroll_items"});
  return deleted;
}

std::pair<std::string, double> PayrollDao::payRunFromLinesOn(DatabaseSession& session, const std::string& description,
                                                             const std::string& runId) {
  const std::optional<PayrollRun> run = runOfLines(session, runId);
  if (!run) throw Refusal(RefusalKind::payrollRunNotFound, {runId});
  // A retried payment answers with the amount stored in the expense, not with a new sum of the
  // lines. If the run is marked paid but its expense has been deleted, control falls through and
  // the run is paid again from its lines.
  if (run->status == PayrollStatus::paid && run->generatedExpenseId) {
    if (std::optional<Expense> booked = ExpensesDao::selectExpense(session, *run->generatedExpenseId)) {
      return {booked->id, booked->amount};
    }
  }
  const double total = runTotalOn(session, runId);
  // Lines of 500 and -600 are refused, as is a run without lines, whose total is 0. The negated
  // form also catches NaN, which total <= 0 would let through.
  if (!(total > 0)) throw Refusal(RefusalKind::payrollNothingToPay);
  return {payRunOn(session, description, runId, run->userId, total), total};
}

std::string PayrollDao::revertPayRunFromLinesOn(DatabaseSession& session, const std::string& runId) {
  const std::optional<PayrollRun> run = runOfLines(session, runId);
  if (!run) throw Refusal(RefusalKind::payrollRunNotFound, {runId});
  // A run that was never paid has no expense id and gets the same refusal as one whose expense was
  // deleted.
  if (!run->generatedExpenseId) throw Refusal(RefusalKind::payrollExpenseGone);
  // The current sum of the lines is the expected amount, so an expense edited after payment no
  // longer matches and the reversal is refused.
  revertPayRunOn(session, *run->generatedExpenseId, runId, runTotalOn(session, runId));
  // run is a copy read before the reversal, so it still holds the expense id that the reversal has
  // just cleared in the table.
  return *run->generatedExpenseId;
}

}  // namespace tarvex
