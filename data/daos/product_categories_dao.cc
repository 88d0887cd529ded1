// SPDX-License-Identifier: MIT
#include "data/daos/product_categories_dao.h"

#include <utility>

#include "data/daos/dao_rows.h"
#include "data/database/query_watcher.h"

namespace tarvex {

Stream<std::vector<ProductCategory>> ProductCategoriesDao::watchAllCategories() {
  return watchQuery<std::vector<ProductCategory>>(db(), {"product_categories"}, [](DatabaseSession& session) {
    return rowsAs<ProductCategory>(session.select("SELECT * FROM product_categories ORDER BY name ASC"));
  });
}

Task<std::vector<ProductCategory>> ProductCategoriesDao::getAllCategories() {
  auto read = db().productCategories().selectWhere({}, {}, "name ASC");
  co_return rowsAs<ProductCategory>(co_await std::move(read));
}

Task<std::optional<ProductCategory>> ProductCategoriesDao::getCategoryById(std::string id) {
  auto read = selectById(db().productCategories(), std::move(id));
  co_return co_await std::move(read);
}

Task<std::string> ProductCategoriesDao::createCategory(ProductCategoriesCompanion values) {
  auto insert = insertWithId(db().productCategories(), std::move(values));
  co_return co_await std::move(insert);
}

Task<void> ProductCategoriesDao::upsertCategory(ProductCategoriesCompanion values) {
  auto upsert = upsertById(db(), db().productCategories(), std::move(values), "upsertCategory");
  co_await std::move(upsert);
}

Task<int> ProductCategoriesDao::deleteCategory(std::string id) {
  auto job = [id = std::move(id)](DatabaseSession& session) {
    const sqlite::SqlValue args[] = {id};
    session.execute("UPDATE products SET category_id = NULL WHERE category_id = ?", args);
    return session.execute("DELETE FROM product_categories WHERE id = ?", args);
  };
  auto transaction = db().runInTransaction({"products", "product_categories"}, std::move(job));
  co_return co_await std::move(transaction);
}

}  // namespace tarvex
