// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "data/daos/product_categories_dao.h"
#include "network/sync/sync_interceptor.h"
#include "network/providers/stored_rows.h"
#include "repositories/frame/local_writes.h"
#include "repositories/product_categories/product_category_repository.h"

namespace tarvex {

/// Categories on this device's database, each write handed to the
/// interceptor once committed; a hand-over error reaches the caller with the
/// write kept.
class LocalProductCategoryRepository final : public ProductCategoryRepository {
 public:
  LocalProductCategoryRepository(std::shared_ptr<ProductCategoriesDao> dao,
                                 std::shared_ptr<SyncInterceptor> interceptor)
      : dao_(std::move(dao)), interceptor_(std::move(interceptor)) {}

  Task<std::vector<ProductCategory>> getAll() override;
  Task<std::optional<ProductCategory>> getById(std::string id) override;
  Stream<std::vector<ProductCategory>> watchAll() override;

  Task<CommandResult> create(ProductCategory category) override;
  Task<CommandResult> update(ProductCategory category) override;
  Task<CommandResult> deleteById(std::string id) override;

 private:
  std::shared_ptr<ProductCategoriesDao> dao_;
  std::shared_ptr<SyncInterceptor> interceptor_;
  SyncedTableWrites<ProductCategoriesTable> writes_{
      dao_->attachedDatabase(),
      interceptor_,
      "Product category",
      {&stored_rows::of, "productCategory"}};
};

}  // namespace tarvex
