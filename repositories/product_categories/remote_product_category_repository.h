// SPDX-License-Identifier: MIT
#pragma once

#include "repositories/frame/base_remote_repository.h"
#include "repositories/product_categories/product_category_repository.h"

namespace tarvex {

/// The server's product categories. A create's result carries the new
/// category's id, which the category form reads it back by.
class RemoteProductCategoryRepository final : public ProductCategoryRepository,
                                              private BaseRemoteRepository<ProductCategory> {
 public:
  explicit RemoteProductCategoryRepository(RemoteRepositoryParts parts)
      : BaseRemoteRepository(std::move(parts), "productCategory") {}

  Task<std::vector<ProductCategory>> getAll() override { return BaseRemoteRepository::getAll(); }
  Task<std::optional<ProductCategory>> getById(std::string id) override {
    return BaseRemoteRepository::getById(std::move(id));
  }
  Stream<std::vector<ProductCategory>> watchAll() override { return BaseRemoteRepository::watchAll(); }

  Task<CommandResult> create(ProductCategory category) override {
    std::string id = category.id;
    return withEntityId(BaseRemoteRepository::create(std::move(category)), std::move(id));
  }
  Task<CommandResult> update(ProductCategory category) override {
    return BaseRemoteRepository::update(std::move(category));
  }
  Task<CommandResult> deleteById(std::string id) override { return remove(std::move(id)); }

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
