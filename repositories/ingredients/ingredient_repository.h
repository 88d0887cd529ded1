// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/streams/stream.h"
#include "data/tables/ingredients.h"
#include "network/sync/command_result.h"

namespace tarvex {

/// The ingredients that recipes consume. Their stock moves through product
/// reservations, purchases and waste records, not through this repository.
class IngredientRepository {
 public:
  virtual ~IngredientRepository() = default;

  /// Newest creation time first.
  virtual Task<std::vector<Ingredient>> getAll() = 0;
  virtual Task<std::optional<Ingredient>> getById(std::string id) = 0;
  virtual Stream<std::vector<Ingredient>> watchAll() = 0;

  virtual Task<CommandResult> create(Ingredient ingredient) = 0;
  virtual Task<CommandResult> update(Ingredient ingredient) = 0;
  /// Whether the ingredient may go is the caller's decision (its in-use check).
  virtual Task<CommandResult> deleteById(std::string id) = 0;

  /// True only when the ingredient exists and its stock is at least 0.
  virtual Task<bool> isStockNonNegative(std::string id) = 0;
};

}  // namespace tarvex
