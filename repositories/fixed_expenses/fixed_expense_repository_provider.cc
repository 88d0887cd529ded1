// SPDX-License-Identifier: MIT
#include "repositories/fixed_expenses/fixed_expense_repository_provider.h"

#include "repositories/fixed_expenses/local_fixed_expense_repository.h"
#include "repositories/fixed_expenses/remote_fixed_expense_repository.h"

namespace tarvex {

// Supplies the clock and the repository of the fixed expenses. The repository has two builders,
// the local one over the device's database and the remote one over the server connection, and
// modeRepositoryProvider takes them in that order. Each builder watches what it is made from
// instead of reading it once.
const Provider<std::shared_ptr<Clock>> fixedExpenseClockProvider([](Ref&) { return systemClock(); },
                                                                 {.name = "fixedExpenseClockProvider"});

const RepositoryProvider<FixedExpenseRepository> fixedExpenseRepositoryProvider =
    modeRepositoryProvider<FixedExpenseRepository>(
        "fixedExpenseRepositoryProvider",
        [](Ref& ref) -> std::shared_ptr<FixedExpenseRepository> {
          // Only the local form takes the clock, because it stamps edits and the pause switch with
          // this device's time.
          return std::make_shared<LocalFixedExpenseRepository>(watchDao(ref, &AppDatabase::fixedExpensesDao),
                                                               watchSyncInterceptor(ref),
                                                               ref.watch(fixedExpenseClockProvider));
        },
        [](Ref& ref) -> std::shared_ptr<FixedExpenseRepository> {
          return std::make_shared<RemoteFixedExpenseRepository>(watchRemoteParts(ref));
        });

}  // namespace tarvex
