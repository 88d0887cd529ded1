// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "data/daos/ingredients_dao.h"
#include "network/sync/sync_interceptor.h"
#include "repositories/ingredients/ingredient_repository.h"

namespace tarvex {

/// Ingredients on this device's database, each write handed to the
/// interceptor once committed. A failed hand-over of a create or update is
/// logged and the row stays.
class LocalIngredientRepository final : public IngredientRepository {
 public:
  LocalIngredientRepository(std::shared_ptr<IngredientsDao> dao, std::shared_ptr<SyncInterceptor> interceptor)
      : dao_(std::move(dao)), interceptor_(std::move(interceptor)) {}

  Task<std::vector<Ingredient>> getAll() override;
  Task<std::optional<Ingredient>> getById(std::string id) override;
  Stream<std::vector<Ingredient>> watchAll() override;

  Task<CommandResult> create(Ingredient ingredient) override;
  Task<CommandResult> update(Ingredient ingredient) override;
  Task<CommandResult> deleteById(std::string id) override;

  Task<bool> isStockNonNegative(std::string id) override;

 private:
  std::shared_ptr<IngredientsDao> dao_;
  std::shared_ptr<SyncInterceptor> interceptor_;
};

}  // namespace tarvex
