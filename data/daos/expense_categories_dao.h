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
#include "data/tables/expense_categories.h"

namespace tarvex {

class DatabaseSession;

extern template class CatalogDao<ExpenseCategoriesTable>;

/// @brief The expense categories. Expenses name their category by text, so a
/// delete touches no expense. Reached as `AppDatabase::expenseCategoriesDao()`.
///
/// A name already taken fails with the database's UNIQUE error.
class ExpenseCategoriesDao : public CatalogDao<ExpenseCategoriesTable> {
 public:
  /// The lists' order: by name.
  static constexpr std::string_view kListOrder = "name ASC";

  explicit ExpenseCategoriesDao(AppDatabase& database) : CatalogDao(database, kListOrder) {}

  /// All categories, by name.
  Stream<std::vector<ExpenseCategory>> watchAllCategories() { return watchAllRows(); }
  Task<std::vector<ExpenseCategory>> getAllCategories() { return getAllRows(); }
  /// getAllCategories' worker-side form.
  static std::vector<ExpenseCategory> getAllCategoriesOn(DatabaseSession& session);
  Task<std::optional<ExpenseCategory>> getCategoryById(std::string id) { return getRowById(std::move(id)); }

  /// Inserts the category (its given id, else a new one); the id.
  Task<std::string> createCategory(ExpenseCategoriesCompanion values) { return createRow(std::move(values)); }
  /// The categories' update, and how rows of other terminals are stored:
  /// inserts the category when its id is new, else writes the given columns
  /// over the stored row (absent ones keep their values).
  /// @throw std::invalid_argument when the id is absent.
  Task<void> upsertCategory(ExpenseCategoriesCompanion values) { return upsertRow(std::move(values), "upsertCategory"); }
  /// Deletes the category; the rows deleted.
  Task<int> deleteCategory(std::string id) { return deleteRowById(std::move(id)); }
};

}  // namespace tarvex
