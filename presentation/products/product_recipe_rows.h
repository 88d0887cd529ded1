// SPDX-License-Identifier: MIT
#pragma once
// What the recipe dialog of a kitchen-order line shows: the product's recipe
// rows with their ingredients, by name, and the quantity texts.
#include <string>
#include <vector>

#include "core/async/task.h"
#include "data/tables/ingredients.h"

namespace tarvex {

class ProviderContainer;

struct RecipeRow {
  Ingredient ingredient;
  double quantity = 0;  ///< per unit of the product
};

/// The rows whose ingredient still exists, by name compared byte by byte
/// (upper case before lower case).
Task<std::vector<RecipeRow>> loadRecipeRows(ProviderContainer& container, std::string productId);

/// Two decimals, without a trailing ".00" or a trailing "0" (2, 1.5, 0.25).
std::string recipeDialogQuantity(double quantity);

}  // namespace tarvex
