// SPDX-License-Identifier: MIT
#include "repositories/expenses/expense_repository_provider.h"

#include "repositories/expenses/local_expense_repository.h"

namespace tarvex {

const RepositoryProvider<ExpenseRepository> expenseRepositoryProvider = modeRepositoryProvider<ExpenseRepository>(
    "expenseRepositoryProvider",
    [](Ref& ref) {
      return std::make_shared<LocalExpenseRepository>(watchDao(ref, &AppDatabase::expensesDao),
                                                      watchSyncInterceptor(ref));
    },
    remoteRepositoryNotBuilt<ExpenseRepository>);

}  // namespace tarvex
