// SPDX-License-Identifier: MIT
#include "repositories/ingredients/local_ingredient_repository.h"

#include "core/l10n/app_exception.h"
#include "core/utils/app_logger.h"

namespace tarvex {
namespace {

// Every field of the ingredient but its creation and update times.
IngredientsCompanion valuesOf(const Ingredient& ingredient) {
  return {.id = ingredient.id,
          .name = ingredient.name,
          .code = ingredient.code,
          .unitaryPriceBuy = ingredient.unitaryPriceBuy,
          .stock = ingredient.stock,
          .stockMin = ingredient.stockMin,
          .description = ingredient.description,
          .images = ingredient.images,
          .unit = ingredient.unit};
}

void logHandOverFailure(std::string_view write) {
  AppLogger::error("Ingredient " + std::string(write) + " hand-over failed: " + errorText(std::current_exception()));
}

}  // namespace

Task<std::vector<Ingredient>> LocalIngredientRepository::getAll() { return dao_->getAll(); }

Task<std::optional<Ingredient>> LocalIngredientRepository::getById(std::string id) {
  return dao_->getById(std::move(id));
}

Stream<std::vector<Ingredient>> LocalIngredientRepository::watchAll() { return dao_->watchAll(); }

Task<CommandResult> LocalIngredientRepository::create(Ingredient ingredient) {
  const std::string id = co_await dao_->createIngredient(valuesOf(ingredient));
  std::optional<Ingredient> stored = co_await dao_->getById(id);
  if (stored) {
    try {
      co_await interceptor_->syncIngredientCreate(std::move(*stored));
    } catch (...) {
      logHandOverFailure("create");
    }
  }
  co_return CommandResult::localSuccess();
}

Task<CommandResult> LocalIngredientRepository::update(Ingredient ingredient) {
  IngredientsCompanion values = valuesOf(ingredient);
  values.updatedAt = std::optional<DateTime>(DateTime::now());
  co_await dao_->updateIngredient(std::move(values));
  try {
    co_await interceptor_->syncIngredientUpdate(std::move(ingredient));
  } catch (...) {
    logHandOverFailure("update");
  }
  co_return CommandResult::localSuccess();
}

Task<CommandResult> LocalIngredientRepository::deleteById(std::string id) {
  co_await dao_->deleteById(id);
  co_await interceptor_->onOperation(Operation::make(OperationType::delete_, "ingredient", id));
  co_return CommandResult::localSuccess();
}

Task<bool> LocalIngredientRepository::isStockNonNegative(std::string id) {
  return dao_->isStockNonNegative(std::move(id));
}

}  // namespace tarvex
