// SPDX-License-Identifier: MIT
#include "data/daos/expense_categories_dao.h"

#include "data/daos/catalog_dao_steps.h"

namespace tarvex {

template class CatalogDao<ExpenseCategoriesTable>;

}  // namespace tarvex
