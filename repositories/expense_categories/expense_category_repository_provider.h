// SPDX-License-Identifier: MIT
#pragma once

#include "repositories/frame/repository_provider.h"
#include "repositories/expense_categories/expense_category_repository.h"

namespace tarvex {

extern const RepositoryProvider<ExpenseCategoryRepository> expenseCategoryRepositoryProvider;

}  // namespace tarvex
