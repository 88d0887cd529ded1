// SPDX-License-Identifier: MIT
#pragma once
// The payroll data the payroll screens watch, from this device's database in
// every mode. Kept alive once read.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/async/clock.h"
#include "core/providers/provider.h"
#include "data/tables/employee_payroll_config.h"
#include "data/tables/payroll_items.h"
#include "data/tables/payroll_runs.h"

namespace tarvex {

/// "Now" of the payroll screens: the suggested periods and the history's span
/// (the system's clock).
extern const Provider<std::shared_ptr<Clock>> payrollClockProvider;
/// Every run, latest period start first.
extern const StreamProvider<std::vector<PayrollRun>> payrollRunsProvider;
/// Every line of every run, oldest first.
extern const StreamProvider<std::vector<PayrollItem>> payrollAllItemsProvider;
/// Every settings row.
extern const StreamProvider<std::vector<EmployeePayrollConfigData>> payrollAllConfigsProvider;
/// One employee's settings, by user id.
extern const Family<StreamProvider<std::optional<EmployeePayrollConfigData>>, std::string> payrollConfigProvider;
/// One run's lines, oldest first, by run id.
extern const Family<StreamProvider<std::vector<PayrollItem>>, std::string> payrollItemsProvider;

}  // namespace tarvex
