// SPDX-License-Identifier: MIT
#include "repositories/expense_categories/expense_category_repository_provider.h"

#include "repositories/expense_categories/local_expense_category_repository.h"
#include "repositories/expense_categories/remote_expense_category_repository.h"

namespace tarvex {

// Builds the expense category provider from a local implementation, which works on the expense
// categories DAO, and a remote one, both behind the ExpenseCategoryRepository interface.
const RepositoryProvider<ExpenseCategoryRepository> expenseCategoryRepositoryProvider =
    daoRepositoryProvider<ExpenseCategoryRepository, LocalExpenseCategoryRepository, RemoteExpenseCategoryRepository>(
        "expenseCategoryRepositoryProvider", &AppDatabase::expenseCategoriesDao);

}  // namespace tarvex
