// SPDX-License-Identifier: MIT
#include "repositories/expenses/expense_repository_provider.h"

#include "repositories/expenses/local_expense_repository.h"
#include "repositories/expenses/remote_expense_repository.h"

namespace tarvex {

// Builds the expense provider from a local implementation, which works on the expenses DAO, and a
// remote one, both behind the ExpenseRepository interface.
const RepositoryProvider<ExpenseRepository> expenseRepositoryProvider =
    daoRepositoryProvider<ExpenseRepository, LocalExpenseRepository, RemoteExpenseRepository>(
        "expenseRepositoryProvider", &AppDatabase::expensesDao);

}  // namespace tarvex
