// SPDX-License-Identifier: MIT
#include "repositories/payroll/payroll_repository_provider.h"

#include "repositories/payroll/local_payroll_repository.h"

namespace tarvex {

// Joins the payroll DAO and the sync interceptor, both watched through ref, into one repository;
// with no mode read here, there is no remote variant to choose.
const RepositoryProvider<PayrollRepository> payrollRepositoryProvider(
    [](Ref& ref) -> std::shared_ptr<PayrollRepository> {
      return std::make_shared<LocalPayrollRepository>(watchDao(ref, &AppDatabase::payrollDao),
                                                      watchSyncInterceptor(ref));
    },
    {.name = "payrollRepositoryProvider"});

}  // namespace tarvex
