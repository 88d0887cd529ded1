// SPDX-License-Identifier: MIT
#pragma once

#include "repositories/frame/repository_provider.h"
#include "repositories/fixed_expenses/fixed_expense_repository.h"

namespace tarvex {

extern const RepositoryProvider<FixedExpenseRepository> fixedExpenseRepositoryProvider;

}  // namespace tarvex
