// SPDX-License-Identifier: MIT
#pragma once

#include "repositories/frame/repository_provider.h"
#include "repositories/expenses/expense_repository.h"

namespace tarvex {

extern const RepositoryProvider<ExpenseRepository> expenseRepositoryProvider;

}  // namespace tarvex
