// SPDX-License-Identifier: MIT
#pragma once

#include "repositories/frame/repository_provider.h"
#include "repositories/ingredients/ingredient_repository.h"

namespace tarvex {

// Declares the provider that hands out the ingredient repository for the current mode.
extern const RepositoryProvider<IngredientRepository> ingredientRepositoryProvider;

}  // namespace tarvex
