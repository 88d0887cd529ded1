// SPDX-License-Identifier: MIT
#pragma once

#include "repositories/frame/base_remote_repository.h"
#include "repositories/products/product_repository.h"

namespace tarvex {

/// The server's products: live queries for reads (every row read records its
/// image count), commands for writes; recipes and stock by custom commands.
/// A reservation answers false for any failure of its command; a refused
/// restore or recipe change raises the result's error text.
class RemoteProductRepository final : public ProductRepository, private BaseRemoteRepository<Product> {
 public:
  explicit RemoteProductRepository(RemoteRepositoryParts parts);

  Task<std::vector<Product>> getAll() override { return BaseRemoteRepository::getAll(); }
  Task<std::optional<Product>> getById(std::string id) override { return BaseRemoteRepository::getById(std::move(id)); }
  Stream<std::vector<Product>> watchAll() override { return BaseRemoteRepository::watchAll(); }
  Stream<std::vector<ProductWithRecipe>> watchProducts() override;

  Task<CommandResult> create(Product product) override { return BaseRemoteRepository::create(std::move(product)); }
  Task<CommandResult> update(Product product) override { return BaseRemoteRepository::update(std::move(product)); }
  Task<CommandResult> deleteById(std::string id) override { return remove(std::move(id)); }
  /// One custom command each ("createWithRecipe", "updateWithRecipe"): the
  /// server writes the product and its recipe in one transaction.
  Task<CommandResult> createWithRecipe(Product product, std::vector<ProductIngredient> recipe) override;
  Task<CommandResult> updateWithRecipe(Product product, std::vector<ProductIngredient> recipe) override;

  Task<std::vector<ProductIngredient>> getIngredientsForProduct(std::string productId) override;
  Task<void> addIngredientToProduct(std::string productId, std::string ingredientId, double quantity) override;
  Task<void> updateIngredientQuantity(std::string productId, std::string ingredientId, double quantity) override;
  Task<void> removeIngredientFromProduct(std::string productId, std::string ingredientId) override;

  /// True also when the server knows no such product.
  Task<bool> isStockNonNegative(std::string id) override;
  Task<bool> reserveStock(std::string productId, std::int64_t quantity) override;
  Task<void> restoreStock(std::string productId, std::int64_t quantity) override;

  /// One "watchProducts:product" answer: one entry per product id, where it is
  /// first met, with the last row's value.
  /// @throw on a row it cannot read.
  static std::vector<ProductWithRecipe> productsWithRecipes(const QueryRows& rows);

 private:
  Task<CommandResult> sendCustom(std::string action, std::string productId, Json data);
};

}  // namespace tarvex
