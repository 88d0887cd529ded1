// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/streams/stream.h"
#include "data/daos/products_dao.h"
#include "data/tables/product_ingredients.h"
#include "data/tables/products.h"
#include "network/sync/command_result.h"

namespace tarvex {

/// The one road to products, their recipes and their stock. Local and server
/// mode work on this device's database; client mode on the server's.
class ProductRepository {
 public:
  virtual ~ProductRepository() = default;

  /// Newest creation time first.
  virtual Task<std::vector<Product>> getAll() = 0;
  virtual Task<std::optional<Product>> getById(std::string id) = 0;
  virtual Stream<std::vector<Product>> watchAll() = 0;
  /// Every product with its recipe, newest first.
  virtual Stream<std::vector<ProductWithRecipe>> watchProducts() = 0;
  /// watchProducts as changes: the whole list first, then, where the mode's
  /// database tells which rows a write changed, only the products changed
  /// and the ids of those deleted. By default every list is a whole one.
  virtual Stream<ProductChanges> watchProductChanges();

  virtual Task<CommandResult> create(Product product) = 0;
  virtual Task<CommandResult> update(Product product) = 0;
  /// The product with its whole recipe (at most one line per ingredient), in
  /// one transaction here and one command on a client: either both are
  /// stored or neither is.
  virtual Task<CommandResult> createWithRecipe(Product product, std::vector<ProductIngredient> recipe) = 0;
  /// Writes the product and makes its recipe exactly `recipe`, all or
  /// nothing. A product deleted meanwhile is refused (Refusal
  /// productDeleted) and nothing is written.
  virtual Task<CommandResult> updateWithRecipe(Product product, std::vector<ProductIngredient> recipe) = 0;
  /// Whether the product may go is the caller's decision (its in-use check).
  virtual Task<CommandResult> deleteById(std::string id) = 0;

  virtual Task<std::vector<ProductIngredient>> getIngredientsForProduct(std::string productId) = 0;
  virtual Task<void> addIngredientToProduct(std::string productId, std::string ingredientId, double quantity) = 0;
  virtual Task<void> updateIngredientQuantity(std::string productId, std::string ingredientId, double quantity) = 0;
  virtual Task<void> removeIngredientFromProduct(std::string productId, std::string ingredientId) = 0;

  /// True only when the product exists and its stock is at least 0.
  virtual Task<bool> isStockNonNegative(std::string id) = 0;
  /// Takes `quantity` units of the product and of its recipe's ingredients,
  /// all or nothing; false when any of them is missing or short.
  virtual Task<bool> reserveStock(std::string productId, std::int64_t quantity) = 0;
  /// Gives the units back, without limit.
  virtual Task<void> restoreStock(std::string productId, std::int64_t quantity) = 0;
};

}  // namespace tarvex
