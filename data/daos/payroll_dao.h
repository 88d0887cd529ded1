// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/streams/stream.h"
#include "data/daos/dao.h"
#include "data/enums/payroll_status.h"
#include "data/tables/employee_payroll_config.h"
#include "data/tables/payroll_items.h"
#include "data/tables/payroll_runs.h"

namespace tarvex {

class DatabaseSession;

/// @brief The payroll runs, their lines and the employees' payroll settings. Reached as `AppDatabase::payrollDao()`.
///
/// Paying a run books one "Payroll" expense (through ExpensesDao) and marks
/// the run paid in one transaction; reverting removes that expense and takes
/// the run back to confirmed, again in one. Only paying reads a run's status
/// (so that a retried payment books nothing more); offering the right step is
/// otherwise up to the caller. Database and validation errors pass through
/// unchanged.
class PayrollDao : public Dao {
 public:
  using Dao::Dao;

  // ---- Runs ------------------------------------------------------------

  /// Inserts the run under its given id, else a new one; the id.
  Task<std::string> createRun(PayrollRunsCompanion values);
  /// createRun's worker-side form; it notes the table.
  static std::string createRunOn(DatabaseSession& session, PayrollRunsCompanion values);
  /// The rules of every write of a run, whoever asked for it: a given
  /// employee must be named and be a user.
  /// @throw Refusal employeeRequired, employeeNotFound.
  static void checkRunOn(DatabaseSession& session, const PayrollRunsCompanion& values);
  /// The rule of every write of a line: a given amount must be a finite
  /// number (a deduction is negative).
  /// @throw Refusal amountNotANumber.
  static void checkItem(const PayrollItemsCompanion& values);
  Task<std::optional<PayrollRun>> getRunById(std::string id);
  /// All runs, newest period_start first.
  Stream<std::vector<PayrollRun>> watchRuns();
  /// One evaluation of watchRuns, worker-side.
  static std::vector<PayrollRun> runsOn(DatabaseSession& session);
  /// Writes the status (whichever it is given) and updated_at; the rows changed.
  Task<int> updateRunStatus(std::string id, PayrollStatus status);
  /// updateRunStatus' worker-side form; it notes the table.
  static int updateRunStatusOn(DatabaseSession& session, const std::string& id, PayrollStatus status);

  /// Books the expense (category "Payroll", the employee as recording and paid
  /// user) and marks the run paid with that expense and the paid time, in one
  /// transaction; the expense's id. A run already paid, whose expense still
  /// exists, is left as it is and its expense's id answered: nothing is booked.
  /// @throw Refusal "Nómina no encontrada: <id>" when no run has that id;
  ///        nothing is booked then.
  Task<std::string> payRun(std::string description, std::string runId, std::string userId, double amount);
  /// payRun's worker-side form, in a savepoint of its own, for a job that
  /// pays among other writes; it notes the tables it writes.
  static std::string payRunOn(DatabaseSession& session, const std::string& description, const std::string& runId,
                              const std::string& userId, double amount);
  /// Deletes the run's expense and takes the run back to confirmed (no expense
  /// id, no paid time), in one transaction.
  /// @throw Refusal "El gasto asociado ya no existe" when the expense is
  ///        gone, "El gasto asociado fue modificado; corrígelo en Gastos antes
  ///        de revertir" when its amount is not exactly `expectedAmount`, or
  ///        "Nómina no encontrada: <id>" when no run has that id. Nothing
  ///        changes on a refusal.
  Task<void> revertPayRun(std::string expenseId, std::string runId, double expectedAmount);
  /// revertPayRun's worker-side form, for a job that reverts among other
  /// writes; it notes the tables it writes.
  static void revertPayRunOn(DatabaseSession& session, const std::string& expenseId, const std::string& runId,
                             double expectedAmount);

  /// The run and its lines (each given the run's id) in the caller's
  /// transaction; the run's id. It notes both tables.
  static std::string createRunWithItemsOn(DatabaseSession& session, PayrollRunsCompanion run,
                                          std::vector<PayrollItemsCompanion> lines);
  /// The plain sum of the run's stored lines (0 without lines).
  static double runTotalOn(DatabaseSession& session, const std::string& runId);
  /// Pays the run with the sum of its stored lines, read in the same job
  /// (payRunOn with the run's employee): a line changed before this job is
  /// counted as it is now, one changed after it is refused (the run is paid).
  /// The expense's id and the amount booked; for a run already paid, its
  /// expense and that expense's amount, booking nothing.
  /// @throw Refusal payrollRunNotFound, or payrollNothingToPay when the lines
  ///        add up to 0 or less.
  static std::pair<std::string, double> payRunFromLinesOn(DatabaseSession& session, const std::string& description,
                                                          const std::string& runId);
  /// Reverts the run's payment against the sum of its stored lines
  /// (revertPayRunOn); the expense removed.
  /// @throw Refusal payrollRunNotFound, payrollExpenseGone (also for a run
  ///        that has no booked expense) or payrollExpenseChanged.
  static std::string revertPayRunFromLinesOn(DatabaseSession& session, const std::string& runId);

  /// Stores another terminal's run: inserted when no row has its id, else its
  /// given columns are written and the absent ones keep their stored values.
  /// The value set must hold every column an insert requires. No status effect.
  /// @throw std::invalid_argument when the id is absent.
  Task<void> upsertRun(PayrollRunsCompanion values);
  /// Deletes the run's lines, then the run (no transaction of its own); the runs deleted.
  Task<int> deleteRun(std::string id);
  /// deleteRun's worker-side form; it notes both tables.
  static int deleteRunOn(DatabaseSession& session, const std::string& id);

  // ---- Lines -----------------------------------------------------------

  /// Inserts the line under its given id, else a new one; the id.
  Task<std::string> addItem(PayrollItemsCompanion values);
  Task<std::optional<PayrollItem>> getItemById(std::string id);
  /// The run's lines, oldest first.
  Task<std::vector<PayrollItem>> getItemsForRun(std::string runId);
  static std::vector<PayrollItem> getItemsForRunOn(DatabaseSession& session, const std::string& runId);
  Stream<std::vector<PayrollItem>> watchItemsForRun(std::string runId);
  /// Every line, oldest first.
  Stream<std::vector<PayrollItem>> watchAllItems();
  /// One evaluation of watchAllItems, worker-side.
  static std::vector<PayrollItem> allItemsOn(DatabaseSession& session);
  /// Writes the amount only; the rows changed.
  Task<int> updateItemAmount(std::string id, double amount);
  /// Worker-side line writes for the screens: each refuses a line of a paid
  /// run (Refusal payrollRunLocked) and notes the table. addItemOn also
  /// refuses a run that does not exist (payrollRunNotFound).
  static std::string addItemOn(DatabaseSession& session, PayrollItemsCompanion values);
  static int updateItemAmountOn(DatabaseSession& session, const std::string& id, double amount);
  static int deleteItemOn(DatabaseSession& session, const std::string& id);
  /// As upsertRun, for a line.
  Task<void> upsertItem(PayrollItemsCompanion values);
  Task<int> deleteItem(std::string id);

  // ---- Employee settings (at most one row per user) ---------------------

  /// @throw std::runtime_error when the user has more than one row.
  Task<std::optional<EmployeePayrollConfigData>> getConfigForUser(std::string userId);
  static std::optional<EmployeePayrollConfigData> getConfigForUserOn(DatabaseSession& session,
                                                                     const std::string& userId);
  Stream<std::optional<EmployeePayrollConfigData>> watchConfigForUser(std::string userId);
  /// Every settings row, in storage order.
  Stream<std::vector<EmployeePayrollConfigData>> watchAllConfigs();
  /// One evaluation of watchAllConfigs, worker-side.
  static std::vector<EmployeePayrollConfigData> allConfigsOn(DatabaseSession& session);
  Task<std::optional<EmployeePayrollConfigData>> getConfigById(std::string id);
  /// Inserts the user's settings (under the given id, else a new one) or, when
  /// the user has a row, writes the given columns (the id too, when given) and
  /// updated_at; one worker job. The id the row now has.
  /// @throw std::invalid_argument when the user id is absent.
  Task<std::string> upsertConfig(EmployeePayrollConfigCompanion values);
  /// upsertConfig's worker-side form; it notes the table.
  static std::string upsertConfigOn(DatabaseSession& session, EmployeePayrollConfigCompanion values);
  /// Deletes by the user's id; the rows deleted.
  Task<int> deleteConfig(std::string userId);
  /// deleteConfig's worker-side form; it notes the table.
  static int deleteConfigOn(DatabaseSession& session, const std::string& userId);
};

}  // namespace tarvex
