// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/async/task.h"
#include "core/streams/stream.h"
#include "data/daos/catalog_dao.h"
#include "data/tables/product_categories.h"

namespace tarvex {

extern template class CatalogDao<ProductCategoriesTable>;

/// @brief The product categories. Reached as `AppDatabase::productCategoriesDao()`.
///
/// A name already taken fails with the database's UNIQUE error. Database and
/// validation errors pass through unchanged.
class ProductCategoriesDao : public CatalogDao<ProductCategoriesTable> {
 public:
  explicit ProductCategoriesDao(AppDatabase& database) : CatalogDao(database, kListOrder) {}

  /// All categories, by name.
  Stream<std::vector<ProductCategory>> watchAllCategories() { return watchAllRows(); }
  Task<std::vector<ProductCategory>> getAllCategories() { return getAllRows(); }
  /// getAllCategories' worker-side form, for a job that reads among
  /// statements of its own (the sync server's live queries).
  static std::vector<ProductCategory> getAllCategoriesOn(DatabaseSession& session);
  Task<std::optional<ProductCategory>> getCategoryById(std::string id) { return getRowById(std::move(id)); }

  /// Inserts the category (its given id, else a new one); the id.
  Task<std::string> createCategory(ProductCategoriesCompanion values) { return createRow(std::move(values)); }
  /// The categories' update, and how rows of other terminals are stored:
  /// inserts the category when its id is new, else writes the given columns
  /// over the stored row (absent ones keep their values).
  /// @throw std::invalid_argument when the id is absent.
  Task<void> upsertCategory(ProductCategoriesCompanion values) { return upsertRow(std::move(values), "upsertCategory"); }
  /// Takes the category off its products (nothing else of them changes, their
  /// updated_at included) and deletes it, in one transaction; the rows deleted.
  Task<int> deleteCategory(std::string id);
  /// deleteCategory's worker-side form, for a job that deletes among writes of
  /// its own (inside its transaction); it notes both tables.
  static int deleteCategoryOn(DatabaseSession& session, const std::string& id);

 private:
  static constexpr std::string_view kListOrder = "name ASC";
};

}  // namespace tarvex
