// SPDX-License-Identifier: MIT
#include "repositories/product_categories/local_product_category_repository.h"

namespace tarvex {
namespace {

// The category's own fields; the creation time stays the table's or the stored one.
ProductCategoriesCompanion valuesOf(const ProductCategory& category) {
  return {.id = category.id, .name = category.name, .iconCode = category.iconCode, .colorValue = category.colorValue};
}

}  // namespace

Task<std::vector<ProductCategory>> LocalProductCategoryRepository::getAll() { return dao_->getAllCategories(); }

Task<std::optional<ProductCategory>> LocalProductCategoryRepository::getById(std::string id) {
  return dao_->getCategoryById(std::move(id));
}

Stream<std::vector<ProductCategory>> LocalProductCategoryRepository::watchAll() { return dao_->watchAllCategories(); }

Task<CommandResult> LocalProductCategoryRepository::create(ProductCategory category) {
  const std::string id = co_await dao_->createCategory(valuesOf(category));
  std::optional<ProductCategory> stored = co_await dao_->getCategoryById(id);
  if (stored) co_await interceptor_->syncProductCategory(std::move(*stored), false);
  co_return CommandResult::localSuccess(id);
}

Task<CommandResult> LocalProductCategoryRepository::update(ProductCategory category) {
  co_await dao_->upsertCategory(valuesOf(category));
  co_await interceptor_->syncProductCategory(std::move(category), true);
  co_return CommandResult::localSuccess();
}

Task<CommandResult> LocalProductCategoryRepository::deleteById(std::string id) {
  co_await dao_->deleteCategory(id);
  co_await interceptor_->syncProductCategoryDelete(id);
  co_return CommandResult::localSuccess();
}

}  // namespace tarvex
