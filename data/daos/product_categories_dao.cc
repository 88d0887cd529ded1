// SPDX-License-Identifier: MIT
#include "data/daos/product_categories_dao.h"

#include <utility>

#include "data/daos/catalog_dao_steps.h"
#include "data/session/database_session.h"

namespace tarvex {

// Lists the product categories and deletes them; the delete runs as one transaction, in which
// deleteCategoryOn does the work on the session it is handed.
template class CatalogDao<ProductCategoriesTable>;

std::vector<ProductCategory> ProductCategoriesDao::getAllCategoriesOn(DatabaseSession& session) {
  return allRowsOn<ProductCategory>(session, productCategoriesTableInfo(), kListOrder);
}

int ProductCategoriesDao::deleteCategoryOn(DatabaseSession& session, const std::string& id) {
  const sqlite::SqlValue args[] = {id};
  // Products must let go of the category before its row goes. The same bound id serves both
  // statements, and only the second one's count is returned.
  session.execute("UPDATE products SET category_id = NULL WHERE category_id = ?", args);
  const int deleted = session.execute("DELETE FROM product_categories WHERE id = ?", args);
  session.noteWrites({"products", "product_categories"});
  return deleted;
}

Task<int> ProductCategoriesDao::deleteCategory(std::string id) {
  auto job = [id = std::move(id)](DatabaseSession& session) { return deleteCategoryOn(session, id); };
  auto transaction = db().runInTransaction({"products", "product_categories"}, std::move(job));
  co_return co_await std::move(transaction);
}

}  // namespace tarvex
