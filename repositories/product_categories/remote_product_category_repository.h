// SPDX-License-Identifier: MIT
#pragma once

#include "repositories/frame/remote_catalogue_repository.h"
#include "repositories/product_categories/product_category_repository.h"

namespace tarvex {

/// The server's product categories. A create's result carries the new
/// category's id, which the category form reads it back by.
class RemoteProductCategoryRepository final : public RemoteCatalogueRepository<ProductCategoryRepository> {
 public:
  explicit RemoteProductCategoryRepository(RemoteRepositoryParts parts)
      : RemoteCatalogueRepository(std::move(parts), "productCategory") {}

  Task<std::optional<ProductCategory>> getById(std::string id) override {
    return BaseRemoteRepository::getById(std::move(id));
  }
  Task<CommandResult> create(ProductCategory category) override {
    std::string id = category.id;
    return withEntityId(RemoteCatalogueRepository::create(std::move(category)), std::move(id));
  }

 private:
  // The server answers a plain create without the entity's id; the category
  // carries its own.
  static Task<CommandResult> withEntityId(Task<CommandResult> pending, std::string id) {
    CommandResult result = co_await std::move(pending);
    if (result.success && !result.resultEntityId) result.resultEntityId = std::move(id);
    co_return result;
  }
};

}  // namespace tarvex
