// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "network/sync/sync_interceptor.h"
#include "repositories/products/product_repository.h"

namespace tarvex {

/// Products on this device's database. Each product write and each stock
/// change commits with its hand-over (commitLocalWrite); recipe changes are
/// not handed over. A new product whose hand-over fails is not kept (deleted
/// again where the hand-over follows the commit), so no terminal keeps a
/// product the others never see.
class LocalProductRepository final : public ProductRepository {
 public:
  LocalProductRepository(std::shared_ptr<ProductsDao> dao, std::shared_ptr<SyncInterceptor> interceptor)
      : dao_(std::move(dao)), interceptor_(std::move(interceptor)) {}

  Task<std::vector<Product>> getAll() override;
  Task<std::optional<Product>> getById(std::string id) override;
  Stream<std::vector<Product>> watchAll() override;
  Stream<std::vector<ProductWithRecipe>> watchProducts() override;
  Stream<ProductChanges> watchProductChanges() override;

  Task<CommandResult> create(Product product) override;
  Task<CommandResult> update(Product product) override;
  Task<CommandResult> deleteById(std::string id) override;
  Task<CommandResult> createWithRecipe(Product product, std::vector<ProductIngredient> recipe) override;
  Task<CommandResult> updateWithRecipe(Product product, std::vector<ProductIngredient> recipe) override;

  Task<std::vector<ProductIngredient>> getIngredientsForProduct(std::string productId) override;
  Task<void> addIngredientToProduct(std::string productId, std::string ingredientId, double quantity) override;
  Task<void> updateIngredientQuantity(std::string productId, std::string ingredientId, double quantity) override;
  Task<void> removeIngredientFromProduct(std::string productId, std::string ingredientId) override;

  Task<bool> isStockNonNegative(std::string id) override;
  Task<bool> reserveStock(std::string productId, std::int64_t quantity) override;
  Task<void> restoreStock(std::string productId, std::int64_t quantity) override;

 private:
  std::shared_ptr<ProductsDao> dao_;
  std::shared_ptr<SyncInterceptor> interceptor_;
};

}  // namespace tarvex
