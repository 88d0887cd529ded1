// SPDX-License-Identifier: MIT
#pragma once

#include "repositories/expenses/expense_repository.h"
#include "repositories/frame/repository_provider.h"

namespace tarvex {

// Gives callers the expense repository without naming the local or remote class.
extern const RepositoryProvider<ExpenseRepository> expenseRepositoryProvider;

}  // namespace tarvex
