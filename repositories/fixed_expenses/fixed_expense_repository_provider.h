// SPDX-License-Identifier: MIT
#pragma once

#include "repositories/fixed_expenses/fixed_expense_repository.h"
#include "repositories/frame/repository_provider.h"

namespace tarvex {

extern const RepositoryProvider<FixedExpenseRepository> fixedExpenseRepositoryProvider;

}  // namespace tarvex
