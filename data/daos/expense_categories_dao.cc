// SPDX-License-Identifier: MIT
#include "data/daos/expense_categories_dao.h"

#include "data/daos/catalog_dao_steps.h"
#include "data/daos/whole_table_reads.h"

namespace tarvex {

// Instantiates the shared catalogue code for expense categories once, matching the header's
// `extern template`, and adds their worker-side read by name.
template class CatalogDao<ExpenseCategoriesTable>;

std::vector<ExpenseCategory> ExpenseCategoriesDao::getAllCategoriesOn(DatabaseSession& session) {
  return allRowsOn<ExpenseCategory>(session, expenseCategoriesTableInfo(), kListOrder);
}

}  // namespace tarvex
