// SPDX-License-Identifier: MIT
#include "presentation/products/product_recipe_rows.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "core/providers/provider_container.h"
#include "repositories/ingredients/ingredient_repository.h"
#include "repositories/ingredients/ingredient_repository_provider.h"
#include "repositories/products/product_repository.h"
#include "repositories/products/product_repository_provider.h"

namespace tarvex {

// Joins a product's recipe lines with their ingredients and formats quantities for display. All
// ingredients are read first into a map by id, so each recipe line costs one lookup instead of one
// query. A line without a match is dropped silently, and an unknown product's empty recipe gives
// no rows.
Task<std::vector<RecipeRow>> loadRecipeRows(ProviderContainer& container, std::string productId) {
  auto reading = container.read(ingredientRepositoryProvider)->getAll();
  std::map<std::string, Ingredient> byId;
  for (Ingredient& ingredient : co_await std::move(reading)) byId.emplace(ingredient.id, std::move(ingredient));
  auto recipe = container.read(productRepositoryProvider)->getIngredientsForProduct(std::move(productId));
  std::vector<RecipeRow> rows;
  for (const ProductIngredient& line : co_await std::move(recipe)) {
    auto found = byId.find(line.ingredientId);
    // The ingredient is copied, not moved out of the map, so a second line naming it still finds
    // it whole.
    if (found != byId.end()) rows.push_back(RecipeRow{.ingredient = found->second, .quantity = line.quantity});
  }
  // The sort is not stable: rows with equal names may come out in either order.
  std::sort(rows.begin(), rows.end(),
            [](const RecipeRow& a, const RecipeRow& b) { return a.ingredient.name < b.ingredient.name; });
  co_return rows;
}

std::string recipeDialogQuantity(double quantity) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", quantity);
  std::string text(buffer);
  // The longer ending must be tested first: "2.00" becomes "2", while the test below alone would
  // leave "2.0". "1.50" falls through to it and becomes "1.5".
  if (text.ends_with(".00")) return text.substr(0, text.size() - 3);
  if (text.ends_with("0")) return text.substr(0, text.size() - 1);
  return text;
}

}  // namespace tarvex
