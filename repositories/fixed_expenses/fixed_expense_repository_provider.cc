// SPDX-License-Identifier: MIT
#include "repositories/fixed_expenses/fixed_expense_repository_provider.h"

#include "repositories/fixed_expenses/local_fixed_expense_repository.h"
#include "repositories/fixed_expenses/remote_fixed_expense_repository.h"

namespace tarvex {

const RepositoryProvider<FixedExpenseRepository> fixedExpenseRepositoryProvider =
    modeRepositoryProvider<FixedExpenseRepository>(
        "fixedExpenseRepositoryProvider",
        [](Ref& ref) {
          return std::make_shared<LocalFixedExpenseRepository>(watchDao(ref, &AppDatabase::fixedExpensesDao),
                                                               watchSyncInterceptor(ref));
        },
        [](Ref& ref) { return std::make_shared<RemoteFixedExpenseRepository>(watchRemoteParts(ref)); });

}  // namespace tarvex
