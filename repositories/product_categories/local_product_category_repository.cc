// SPDX-License-Identifier: MIT
#include "repositories/product_categories/local_product_category_repository.h"

namespace tarvex {

// Serves product categories from the DAO: reads and the watch stream pass straight through, while
// the writes go through writes_ and have their outcome wrapped as a CommandResult.
Task<std::vector<ProductCategory>> LocalProductCategoryRepository::getAll() { return dao_->getAllCategories(); }

Task<std::optional<ProductCategory>> LocalProductCategoryRepository::getById(std::string id) {
  return dao_->getCategoryById(std::move(id));
}

Stream<std::vector<ProductCategory>> LocalProductCategoryRepository::watchAll() { return dao_->watchAllCategories(); }

Task<CommandResult> LocalProductCategoryRepository::create(ProductCategory category) {
  return localSuccessWithId(writes_.create(fieldsBesideCreation<ProductCategoriesCompanion>(category)));
}

Task<CommandResult> LocalProductCategoryRepository::update(ProductCategory category) {
  // Uses the same conversion as create, but goes through upsert under its own operation name.
  return localSuccessAfter(
      writes_.upsert(fieldsBesideCreation<ProductCategoriesCompanion>(category), "upsertCategory"));
}

Task<CommandResult> LocalProductCategoryRepository::deleteById(std::string id) {
  // The deletion is passed as a function for writes_ to call, not run here.
  return localSuccessAfter(writes_.remove(std::move(id), &ProductCategoriesDao::deleteCategoryOn));
}

}  // namespace tarvex
