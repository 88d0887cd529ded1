// SPDX-License-Identifier: MIT
#include "repositories/expenses/expense_repository_provider.h"

#include "repositories/expenses/local_expense_repository.h"
#include "repositories/expenses/remote_expense_repository.h"

namespace tarvex {

const RepositoryProvider<ExpenseRepository> expenseRepositoryProvider = modeRepositoryProvider<ExpenseRepository>(
    "expenseRepositoryProvider",
    [](Ref& ref) {
      return std::make_shared<LocalExpenseRepository>(watchDao(ref, &AppDatabase::expensesDao),
                                                      watchSyncInterceptor(ref));
    },
    [](Ref& ref) { return std::make_shared<RemoteExpenseRepository>(watchRemoteParts(ref)); });

}  // namespace tarvex
