// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/streams/stream.h"
#include "data/enums/payroll_status.h"
#include "data/tables/employee_payroll_config.h"
#include "data/tables/payroll_items.h"
#include "data/tables/payroll_runs.h"
#include "data/tables/working_turns.h"

namespace tarvex {

/// What the suggested lines of one employee and period are computed from,
/// read in one job: the settings, the turns the employee opened that started
/// from the period start to the end of the period end's local day (newest
/// first), and the total of the sales the employee served within the period.
struct PayrollSuggestionInputs {
  std::optional<EmployeePayrollConfigData> config;
  std::vector<WorkingTurn> turns;
  double salesTotal = 0;
};

/// What a payment booked: the expense's id and its amount, the sum of the
/// run's stored lines.
struct PayrollPayment {
  std::string expenseId;
  double total = 0;
  bool operator==(const PayrollPayment&) const = default;
};

/// The payroll: runs (draft, confirmed, paid), their lines and the employees'
/// settings. Always this device's own database, in every mode: runs, lines
/// and settings stay on the device. The one thing that leaves it is the
/// expense a payment books (and its removal by a revert), handed over like
/// any expense: in the write's own transaction on a server, as a command
/// after the commit on a client, where a failure reaches the caller (the
/// write stays).
class PayrollRepository {
 public:
  virtual ~PayrollRepository() = default;

  // ---- Reads -------------------------------------------------------------
  /// Every run, latest period start first.
  virtual Stream<std::vector<PayrollRun>> watchRuns() = 0;
  /// Every line of every run, oldest first.
  virtual Stream<std::vector<PayrollItem>> watchAllItems() = 0;
  /// The run's lines, oldest first.
  virtual Stream<std::vector<PayrollItem>> watchItemsForRun(std::string runId) = 0;
  /// Every settings row, in storage order.
  virtual Stream<std::vector<EmployeePayrollConfigData>> watchAllConfigs() = 0;
  virtual Stream<std::optional<EmployeePayrollConfigData>> watchConfigForUser(std::string userId) = 0;
  virtual Task<std::optional<EmployeePayrollConfigData>> getConfigForUser(std::string userId) = 0;
  virtual Task<PayrollSuggestionInputs> suggestionInputs(std::string userId, DateTime start, DateTime end) = 0;

  // ---- Runs and lines ----------------------------------------------------
  /// The run and its lines (their run id set to the run's) in one
  /// transaction: no run is stored without its lines. The run's id.
  virtual Task<std::string> createRun(PayrollRunsCompanion run, std::vector<PayrollItemsCompanion> lines = {}) = 0;
  /// The new line's id.
  /// @throw Refusal payrollRunLocked when the run is paid, payrollRunNotFound
  ///        when there is no such run; nothing is written.
  virtual Task<std::string> addItem(PayrollItemsCompanion values) = 0;
  /// @throw Refusal payrollRunLocked when the line's run is paid.
  virtual Task<void> updateItemAmount(std::string id, double amount) = 0;
  /// The lines deleted (0 for an id without a row).
  /// @throw Refusal payrollRunLocked when the line's run is paid.
  virtual Task<int> deleteItem(std::string id) = 0;
  virtual Task<void> updateRunStatus(std::string id, PayrollStatus status) = 0;
  /// Books one "Payroll" expense of the sum of the run's stored lines, read
  /// in the payment's own transaction, with the employee as payee, and marks
  /// the run paid with it. Paying a run already paid books nothing and
  /// answers the payment booked then.
  /// @throw Refusal payrollNothingToPay when the lines add up to 0 or less,
  ///        payrollRunNotFound; nothing is booked.
  virtual Task<PayrollPayment> payRun(std::string runId, std::string description) = 0;
  /// Removes the booked expense and takes the run back to confirmed, for the
  /// signed-in administrator with a reason.
  /// @throw Refusal notPermitted (not an administrator), reasonRequired,
  ///        payrollExpenseGone, payrollExpenseChanged (its amount is no longer
  ///        the lines' sum) or payrollRunNotFound; nothing changes then.
  virtual Task<void> revertPayRun(std::string runId, std::string reason) = 0;

  // ---- Settings ----------------------------------------------------------
  /// The settings row's id (one row per employee).
  virtual Task<std::string> upsertConfig(EmployeePayrollConfigCompanion values) = 0;
};

}  // namespace tarvex
