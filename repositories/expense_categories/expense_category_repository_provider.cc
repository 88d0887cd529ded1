// SPDX-License-Identifier: MIT
#include "repositories/expense_categories/expense_category_repository_provider.h"

#include "repositories/expense_categories/local_expense_category_repository.h"
#include "repositories/expense_categories/remote_expense_category_repository.h"

namespace tarvex {

const RepositoryProvider<ExpenseCategoryRepository> expenseCategoryRepositoryProvider =
    modeRepositoryProvider<ExpenseCategoryRepository>(
        "expenseCategoryRepositoryProvider",
        [](Ref& ref) {
          return std::make_shared<LocalExpenseCategoryRepository>(watchDao(ref, &AppDatabase::expenseCategoriesDao),
                                                                  watchSyncInterceptor(ref));
        },
        [](Ref& ref) { return std::make_shared<RemoteExpenseCategoryRepository>(watchRemoteParts(ref)); });

}  // namespace tarvex
