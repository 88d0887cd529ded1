// SPDX-License-Identifier: MIT
#pragma once

#include "repositories/expense_categories/expense_category_repository.h"
#include "repositories/frame/repository_provider.h"

namespace tarvex {

// Gives callers the expense category repository without naming the local or remote class.
extern const RepositoryProvider<ExpenseCategoryRepository> expenseCategoryRepositoryProvider;

}  // namespace tarvex
