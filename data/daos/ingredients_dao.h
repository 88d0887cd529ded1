// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/streams/stream.h"
#include "data/daos/dao.h"
#include "data/sqlite/taken_code.h"
#include "data/tables/ingredients.h"

namespace tarvex {

class DatabaseSession;

/// @brief The ingredients: create, read, watch, update and delete, the in-use
/// check before a delete, and the ingredient's single-statement stock writes.
/// Reached as `AppDatabase::ingredientsDao()`.
///
/// Recipes, and the ingredient stock that reserving and restoring products
/// moves, belong to ProductsDao. Every write passes its code through
/// normalizeOptionalCode, so a blank code is stored as null and never collides
/// with another row's. Database and validation errors pass through unchanged.
class IngredientsDao : public Dao {
 public:
  using Dao::Dao;

  /// All ingredients, newest first (by created_at).
  Stream<std::vector<Ingredient>> watchAll();
  Task<std::vector<Ingredient>> getAll();
  /// Ingredients whose name, lower-cased by SQL (ASCII letters only), contains
  /// the text lower-cased and stripped of accents; "%" and "_" are
  /// only themselves. Newest first. A name is therefore found only through a stretch
  /// that carries no accents.
  Task<std::vector<Ingredient>> filterByName(std::string text);
  Task<std::optional<Ingredient>> getById(std::string id);
  /// The ingredient with exactly that code.
  Task<std::optional<Ingredient>> getByCode(std::string code);
  /// getAll's and getById's worker-side forms, for a job that reads among
  /// statements of its own (the sync server's live queries).
  static std::vector<Ingredient> getAllOn(DatabaseSession& session);
  static std::optional<Ingredient> getByIdOn(DatabaseSession& session, const std::string& id);

  /// Inserts the ingredient (its given id, else a new one); the id.
  Task<std::string> createIngredient(IngredientsCompanion values);
  /// Writes the given columns of the ingredient with the value set's id; the
  /// value set is checked as a whole row, and every absent column keeps its
  /// stored value (created_at included). True when a row changed.
  /// @throw std::invalid_argument when the id is absent.
  Task<bool> updateIngredient(IngredientsCompanion values);
  /// createIngredient's worker-side form for a job that stores the ingredient
  /// among writes of its own: the value set's id must be given; it notes the table.
  /// A code another ingredient has fails as `clash` says.
  static void insertIngredientOn(DatabaseSession& session, IngredientsCompanion values,
                                 CodeClash clash = CodeClash::refuse);
  /// The worker-side write of the given columns of the ingredient with the
  /// value set's id, checked as an update (so a column may be left out, the
  /// stock for one); it notes the table. True when a row changed. A code
  /// another ingredient has fails as `clash` says.
  /// @throw std::invalid_argument when the id is absent.
  static bool updateIngredientOn(DatabaseSession& session, IngredientsCompanion values,
                                 CodeClash clash = CodeClash::refuse);
  /// Deletes the ingredient (recipe rows naming it go by cascade; purchase
  /// lines, waste records and movements stay); the rows deleted.
  Task<int> deleteById(std::string id);

  /// Lowers the stock with no check (it may go negative) and without stamping
  /// updated_at; a missing row is skipped.
  Task<void> decreaseStock(std::string id, double amount);
  /// Raises the stock without stamping updated_at; a missing row is skipped.
  Task<void> increaseStock(std::string id, double amount);
  /// The two unguarded writes' worker-side forms; they note the table.
  static void decreaseStockOn(DatabaseSession& session, const std::string& id, double amount);
  static void increaseStockOn(DatabaseSession& session, const std::string& id, double amount);
  /// Adds a signed delta. A decrease is refused (false) when it would leave the
  /// stock negative; an increase applies whenever the ingredient exists, even
  /// when the stock stays below zero. True when the row changed.
  Task<bool> applyStockDelta(std::string id, double delta);
  /// True when the ingredient exists and its stock is at least 0.
  Task<bool> isStockNonNegative(std::string id);
  /// Why the ingredient cannot be deleted (a product's recipe names it), for
  /// the caller to refuse with; none when nothing names it.
  Task<std::optional<Refusal>> getIngredientInUseReason(std::string id);
};

}  // namespace tarvex
