// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/streams/stream.h"
#include "data/tables/product_categories.h"
#include "network/sync/command_result.h"

namespace tarvex {

/// The categories that group products on the sales screen and in the lists.
class ProductCategoryRepository {
 public:
  virtual ~ProductCategoryRepository() = default;

  /// By name, ascending.
  virtual Task<std::vector<ProductCategory>> getAll() = 0;
  virtual Task<std::optional<ProductCategory>> getById(std::string id) = 0;
  virtual Stream<std::vector<ProductCategory>> watchAll() = 0;

  /// Its result carries the new category's id.
  virtual Task<CommandResult> create(ProductCategory category) = 0;
  /// Inserts the category when its id is not stored.
  virtual Task<CommandResult> update(ProductCategory category) = 0;
  /// Its products lose the category; they are never a reason to refuse.
  virtual Task<CommandResult> deleteById(std::string id) = 0;
};

}  // namespace tarvex
