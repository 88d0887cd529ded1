// SPDX-License-Identifier: MIT
#pragma once

#include "data/tables/expense_categories.h"
#include "repositories/frame/catalogue_repository.h"

namespace tarvex {

/// The expense categories. Expenses name their category by text, so nothing
/// here touches an expense. A create stores the category under its own id and
/// answers that id (a name that is empty, longer than 100 characters or taken
/// fails); an update writes name, icon and colour (inserting the row again
/// when it is gone), the creation time stays. Lists are by name.
class ExpenseCategoryRepository : public CatalogueRepository<ExpenseCategory> {};

}  // namespace tarvex
