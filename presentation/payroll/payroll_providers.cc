// SPDX-License-Identifier: MIT
#include "presentation/payroll/payroll_providers.h"

#include "repositories/payroll/payroll_repository_provider.h"

namespace tarvex {

// Exposes the payroll repository's live queries, and the clock, to the screens. The stream
// providers contain no logic: each watches the repository provider and returns one of its streams,
// so filtering, totals and joins by id are left to the code that watches them.
const Provider<std::shared_ptr<Clock>> payrollClockProvider([](Ref&) { return systemClock(); },
                                                            {.name = "payrollClockProvider"});

const StreamProvider<std::vector<PayrollRun>> payrollRunsProvider(
    [](Ref& ref) { return ref.watch(payrollRepositoryProvider)->watchRuns(); }, {.name = "payrollRunsProvider"});

const StreamProvider<std::vector<PayrollItem>> payrollAllItemsProvider(
    [](Ref& ref) { return ref.watch(payrollRepositoryProvider)->watchAllItems(); },
    {.name = "payrollAllItemsProvider"});

const StreamProvider<std::vector<EmployeePayrollConfigData>> payrollAllConfigsProvider(
    [](Ref& ref) { return ref.watch(payrollRepositoryProvider)->watchAllConfigs(); },
    {.name = "payrollAllConfigsProvider"});

// Each user id has its own stream. The value is optional, so a watcher must handle an employee
// without settings.
const Family<StreamProvider<std::optional<EmployeePayrollConfigData>>, std::string> payrollConfigProvider(
    [](Ref& ref, const std::string& userId) { return ref.watch(payrollRepositoryProvider)->watchConfigForUser(userId); },
    {.name = "payrollConfigProvider"});

// Keyed by run id, for a page that shows one run; payrollAllItemsProvider serves views that total
// across runs.
const Family<StreamProvider<std::vector<PayrollItem>>, std::string> payrollItemsProvider(
    [](Ref& ref, const std::string& runId) { return ref.watch(payrollRepositoryProvider)->watchItemsForRun(runId); },
    {.name = "payrollItemsProvider"});

}  // namespace tarvex
