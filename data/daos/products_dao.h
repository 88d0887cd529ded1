// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/streams/stream.h"
#include "data/daos/dao.h"
#include "data/sqlite/taken_code.h"
#include "data/tables/ingredients.h"
#include "data/tables/product_ingredients.h"
#include "data/tables/products.h"

namespace tarvex {

class DatabaseSession;

/// A product with its recipe: each ingredient with the quantity one unit consumes.
struct ProductWithRecipe {
  Product product;
  std::vector<std::pair<Ingredient, double>> ingredients;

  bool operator==(const ProductWithRecipe&) const = default;
};

/// One emission of ProductsDao::watchProductChanges.
struct ProductChanges {
  /// `products` is the whole catalogue, newest first, replacing what came before.
  bool whole = false;
  /// The whole catalogue, or the products added or changed since the last
  /// emission (each with its recipe as it is now).
  std::vector<ProductWithRecipe> products;
  /// The products deleted since the last emission.
  std::vector<std::string> removedIds;

  bool empty() const noexcept { return !whole && products.empty() && removedIds.empty(); }
  bool operator==(const ProductChanges&) const = default;
};

/// @brief The sellable products: create, read, watch, update and delete, the
/// in-use check before a delete, and the product's single-statement stock
/// writes. Reached as `AppDatabase::productsDao()`.
///
/// Every write passes its code through normalizeOptionalCode, so a blank code
/// is stored as null and never collides with another row's. Database and
/// validation errors pass through unchanged.
class ProductsDao : public Dao {
 public:
  using Dao::Dao;

  /// All products, newest first (by created_at).
  Stream<std::vector<Product>> watchAllProducts();
  Task<std::vector<Product>> getAllProducts();
  /// Products whose name contains the text (lower-cased; "%" and "_" only
  /// themselves), newest first.
  Task<std::vector<Product>> filterByName(std::string text);
  /// Every product with its recipe, newest product first; re-emitted when
  /// products, recipe rows or ingredients change.
  Stream<std::vector<ProductWithRecipe>> watchProducts();
  /// watchProducts as changes: the whole list first, then after each commit
  /// that wrote products, recipe rows or ingredients only the products whose
  /// row, recipe or recipe ingredients changed, re-read by id, and the ids of
  /// those deleted (the whole list again after a bulk write).
  Stream<ProductChanges> watchProductChanges();
  Task<std::optional<Product>> getProductById(std::string id);
  Task<std::optional<Product>> getProductByCode(std::string code);
  /// The reads' worker-side forms, for a job that reads among statements of
  /// its own (the sync server's live queries); watchProductsOn is one value of
  /// watchProducts.
  static std::vector<Product> getAllProductsOn(DatabaseSession& session);
  static std::vector<Product> filterByNameOn(DatabaseSession& session, const std::string& text);
  static std::vector<ProductWithRecipe> watchProductsOn(DatabaseSession& session);
  static std::optional<Product> getProductByIdOn(DatabaseSession& session, const std::string& id);

  /// Inserts the product (its given id, else a new one); the id.
  Task<std::string> createProduct(ProductsCompanion values);
  /// Writes the given columns of the product with the value set's id; every
  /// absent column keeps its stored value (created_at included). True when a
  /// row changed. @throw std::invalid_argument when the id is absent.
  Task<bool> updateProduct(ProductsCompanion values);
  /// createProduct's worker-side form for a job that stores the product among
  /// writes of its own: the value set's id must be given; it notes the table.
  /// A code another product has fails as `clash` says.
  static void insertProductOn(DatabaseSession& session, ProductsCompanion values,
                              CodeClash clash = CodeClash::refuse);
  /// updateProduct's worker-side form (the value set checked as an update);
  /// it notes the table. A code another product has fails as `clash` says.
  /// @throw std::invalid_argument when the id is absent.
  static bool updateProductOn(DatabaseSession& session, ProductsCompanion values,
                              CodeClash clash = CodeClash::refuse);
  /// Deletes the product (its recipe rows by cascade); the rows deleted. A cart
  /// or kitchen-order line naming it fails on the foreign key: ask
  /// getProductInUseReason first.
  Task<int> deleteProduct(std::string id);
  /// Why the product cannot be deleted (a cart line first, then a kitchen-order
  /// line), for the caller to refuse with; none when nothing names it.
  Task<std::optional<Refusal>> getProductInUseReason(std::string id);

  /// The product's recipe rows, in the database's order.
  Task<std::vector<ProductIngredient>> getIngredientsForProduct(std::string productId);
  static std::vector<ProductIngredient> getIngredientsForProductOn(DatabaseSession& session,
                                                                   const std::string& productId);
  Task<std::int64_t> addIngredientToProduct(std::string productId, std::string ingredientId, double quantity);
  Task<int> updateIngredientQuantity(std::string productId, std::string ingredientId, double quantity);
  Task<int> removeIngredientFromProduct(std::string productId, std::string ingredientId);
  /// The three recipe writes' worker-side forms; they note the table.
  static std::int64_t addIngredientToProductOn(DatabaseSession& session, const std::string& productId,
                                               const std::string& ingredientId, double quantity);
  static int updateIngredientQuantityOn(DatabaseSession& session, const std::string& productId,
                                        const std::string& ingredientId, double quantity);
  static int removeIngredientFromProductOn(DatabaseSession& session, const std::string& productId,
                                           const std::string& ingredientId);
  /// Makes the product's stored recipe exactly `recipe` (one line per
  /// ingredient; the lines' own product ids are ignored), adding, changing
  /// and removing lines; it notes the table.
  static void replaceRecipeOn(DatabaseSession& session, const std::string& productId,
                              const std::vector<ProductIngredient>& recipe);

  /// Takes `quantity` units from the product and recipe quantity x units from
  /// each recipe ingredient, in one transaction (a savepoint inside an open
  /// one). False, with nothing changed, when the product or an ingredient
  /// lacks stock or does not exist.
  Task<bool> reserveStock(std::string productId, std::int64_t quantity);
  /// Gives the units back to the product and its current recipe's ingredients,
  /// in one transaction; missing rows are skipped.
  Task<void> restoreStock(std::string productId, std::int64_t quantity);

  /// Lowers the stock by `quantity` when at least that much is there; true when it did.
  Task<bool> deductStock(std::string id, std::int64_t quantity);
  /// deductStock's worker-side form; it notes the table.
  static bool deductStockOn(DatabaseSession& session, const std::string& id, std::int64_t quantity);
  /// Adds a signed delta. A decrease is refused (false) when it would leave the
  /// stock negative; an increase applies whenever the product exists, even when
  /// the stock stays below zero. True when the row changed.
  Task<bool> applyStockDelta(std::string id, double delta);
  /// True when the product exists and its stock is at least 0.
  Task<bool> isStockNonNegative(std::string id);
};

}  // namespace tarvex
