// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

#include "core/async/task.h"
#include "data/enums/payroll_status.h"
#include "data/tables/employee_payroll_config.h"
#include "data/tables/payroll_items.h"
#include "data/tables/payroll_runs.h"

namespace tarvex {

/// The payroll writes: runs (draft, confirmed, paid), their lines and the
/// employees' settings. Always this device's own database, in every mode; the
/// run and the settings are still handed to the interceptor after each of
/// their writes, and an error of that hand-over reaches the caller (the
/// write stays).
class PayrollRepository {
 public:
  virtual ~PayrollRepository() = default;

  /// The new run's id; the run is handed over as a creation.
  virtual Task<std::string> createRun(PayrollRunsCompanion values) = 0;
  /// The new line's id. Lines alone are not handed over.
  virtual Task<std::string> addItem(PayrollItemsCompanion values) = 0;
  virtual Task<void> updateItemAmount(std::string id, double amount) = 0;
  /// The lines deleted (0 for an id without a row).
  virtual Task<int> deleteItem(std::string id) = 0;
  virtual Task<void> updateRunStatus(std::string id, PayrollStatus status) = 0;
  /// Books the run's expense and marks it paid, in one transaction; the
  /// expense's id. Paying a run already paid books nothing and answers the
  /// expense booked then.
  virtual Task<std::string> payRun(std::string runId, std::string userId, double amount, std::string description) = 0;
  /// Removes the booked expense and takes the run back to confirmed.
  /// @throw Refusal when the expense is gone or its amount is not `amount`.
  virtual Task<void> revertPayRun(std::string runId, std::string expenseId, double amount,
                                  std::optional<std::string> reason) = 0;
  virtual Task<std::optional<EmployeePayrollConfigData>> getConfigForUser(std::string userId) = 0;
  /// The settings row's id (one row per employee).
  virtual Task<std::string> upsertConfig(EmployeePayrollConfigCompanion values) = 0;
};

}  // namespace tarvex
