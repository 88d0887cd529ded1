// SPDX-License-Identifier: MIT
#include "repositories/fixed_expenses/fixed_expense_generation.h"

#include "network/sync/sync_operation_mode.h"

namespace tarvex {

// Gives the opposite of the client-mode flag, and watches that flag so a mode change is followed.
const Provider<bool> fixedExpenseGenerationProvider([](Ref& ref) { return !ref.watch(isClientModeProvider); },
                                                    {.name = "fixedExpenseGenerationProvider"});

}  // namespace tarvex
