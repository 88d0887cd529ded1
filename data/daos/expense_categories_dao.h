// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/streams/stream.h"
#include "data/daos/dao.h"
#include "data/tables/expense_categories.h"

namespace tarvex {

/// @brief The expense categories. Expenses name their category by text, so a
/// delete touches no expense. Reached as `AppDatabase::expenseCategoriesDao()`.
///
/// A name already taken fails with the database's UNIQUE error.
class ExpenseCategoriesDao : public Dao {
 public:
  using Dao::Dao;

  /// All categories, by name.
  Stream<std::vector<ExpenseCategory>> watchAllCategories();
  Task<std::vector<ExpenseCategory>> getAllCategories();
  Task<std::optional<ExpenseCategory>> getCategoryById(std::string id);

  /// Inserts the category (its given id, else a new one); the id.
  Task<std::string> createCategory(ExpenseCategoriesCompanion values);
  /// The categories' update, and how rows of other terminals are stored:
  /// inserts the category when its id is new, else writes the given columns
  /// over the stored row (absent ones keep their values).
  /// @throw std::invalid_argument when the id is absent.
  Task<void> upsertCategory(ExpenseCategoriesCompanion values);
  /// Deletes the category; the rows deleted.
  Task<int> deleteCategory(std::string id);
};

}  // namespace tarvex
