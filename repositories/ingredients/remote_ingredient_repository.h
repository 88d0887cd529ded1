// SPDX-License-Identifier: MIT
#pragma once

#include "repositories/frame/base_remote_repository.h"
#include "repositories/images/image_row_json.h"
#include "repositories/ingredients/ingredient_repository.h"

namespace tarvex {

/// The server's ingredients: live queries for reads (every row read records
/// its image count), commands for writes.
class RemoteIngredientRepository final : public IngredientRepository, private BaseRemoteRepository<Ingredient> {
 public:
  // The name "ingredient" and the two JSON converters passed here are all that ties the shared
  // base to this entity. The base is inherited privately, so callers reach these operations only
  // through IngredientRepository.
  explicit RemoteIngredientRepository(RemoteRepositoryParts parts)
      : BaseRemoteRepository(std::move(parts), "ingredient",
                             {.fromJson = rowFromServerJson<Ingredient>,
                              .toJson = rowToServerJson<Ingredient>,
                              .registersImageHints = true}) {}

  // The qualified name is needed: a plain getAll() would find this override again and call itself
  // without end. The same holds for the other forwarding methods that share a name with the base.
  Task<std::vector<Ingredient>> getAll() override { return BaseRemoteRepository::getAll(); }
  Task<std::optional<Ingredient>> getById(std::string id) override {
    return BaseRemoteRepository::getById(std::move(id));
  }
  Stream<std::vector<Ingredient>> watchAll() override { return BaseRemoteRepository::watchAll(); }

  Task<CommandResult> create(Ingredient ingredient) override {
    return BaseRemoteRepository::create(std::move(ingredient));
  }
  Task<CommandResult> update(Ingredient ingredient) override {
    return BaseRemoteRepository::update(std::move(ingredient));
  }
  Task<CommandResult> deleteById(std::string id) override { return remove(std::move(id)); }

  /// True also when the server knows no such ingredient.
  Task<bool> isStockNonNegative(std::string id) override {
    return stockNonNegative(queryRows("isStockNonNegative:ingredient", Json{{"id", std::move(id)}}));
  }

 private:
  // Takes the pending query by value, so the coroutine owns it until the rows arrive; being
  // static, it does not touch the repository after it suspends.
  static Task<bool> stockNonNegative(Task<std::vector<Ingredient>> pending) {
    const std::vector<Ingredient> rows = co_await std::move(pending);
    // Only the first row counts: a stock of 0 gives true, -0.5 gives false.
    co_return rows.empty() || rows.front().stock >= 0;
  }
};

}  // namespace tarvex
