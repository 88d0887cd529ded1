// SPDX-License-Identifier: MIT
#include "repositories/product_categories/local_product_category_repository.h"

namespace tarvex {
namespace {

// The category's own fields; the creation time stays the table's or the stored one.
ProductCategoriesCompanion valuesOf(const ProductCategory& category) {
  ProductCategoriesCompanion values = ProductCategoriesCompanion::of(category);
  values.createdAt = {};
  return values;
}

}  // namespace

Task<std::vector<ProductCategory>> LocalProductCategoryRepository::getAll() { return dao_->getAllCategories(); }

Task<std::optional<ProductCategory>> LocalProductCategoryRepository::getById(std::string id) {
  return dao_->getCategoryById(std::move(id));
}

Stream<std::vector<ProductCategory>> LocalProductCategoryRepository::watchAll() { return dao_->watchAllCategories(); }

Task<CommandResult> LocalProductCategoryRepository::create(ProductCategory category) {
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  auto writing = writes_.create(valuesOf(category), [interceptor](const ProductCategory& stored) {
    return interceptor->syncProductCategory(stored, false);
  });
  co_return CommandResult::localSuccess(co_await std::move(writing));
}

Task<CommandResult> LocalProductCategoryRepository::update(ProductCategory category) {
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  auto writing = writes_.upsert(valuesOf(category), "upsertCategory", [interceptor](const ProductCategory& stored) {
    return interceptor->syncProductCategory(stored, true);
  });
  co_await std::move(writing);
  co_return CommandResult::localSuccess();
}

Task<CommandResult> LocalProductCategoryRepository::deleteById(std::string id) {
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  auto writing = writes_.remove(
      id, [interceptor, id] { return interceptor->syncProductCategoryDelete(id); },
      &ProductCategoriesDao::deleteCategoryOn);
  co_await std::move(writing);
  co_return CommandResult::localSuccess();
}

}  // namespace tarvex
