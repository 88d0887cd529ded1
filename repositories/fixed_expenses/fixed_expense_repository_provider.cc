// SPDX-License-Identifier: MIT
#include "repositories/fixed_expenses/fixed_expense_repository_provider.h"

#include "repositories/fixed_expenses/local_fixed_expense_repository.h"
#include "repositories/fixed_expenses/remote_fixed_expense_repository.h"

namespace tarvex {

const RepositoryProvider<FixedExpenseRepository> fixedExpenseRepositoryProvider =
    daoRepositoryProvider<FixedExpenseRepository, LocalFixedExpenseRepository, RemoteFixedExpenseRepository>(
        "fixedExpenseRepositoryProvider", &AppDatabase::fixedExpensesDao);

}  // namespace tarvex
