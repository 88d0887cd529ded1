// SPDX-License-Identifier: MIT
#pragma once
// The inventory hub's stock lists, which the waste record form picks items
// from: one search text and the products and ingredients it keeps, always
// current with the repositories of the mode.
#include <string>
#include <vector>

#include "core/providers/notifier.h"
#include "core/providers/provider.h"
#include "presentation/filters/search_text.h"
#include "repositories/inventory/inventory_item_view_model.h"

namespace tarvex {

using StocksSearch = SearchText;

/// Dropped when no one watches it.
extern const NotifierProvider<StocksSearch> stocksSearchProvider;

/// Every product (inactive ones too) in the repository's order; for a search
/// text those whose lower-cased name contains it lower-cased (accents count).
std::vector<ProductViewModel> stockProductsMatching(const std::vector<Product>& products, const std::string& text);
/// Every ingredient in the repository's order; for a search text those whose
/// name contains it with case and accents folded.
std::vector<IngredientViewModel> stockIngredientsMatching(const std::vector<Ingredient>& ingredients,
                                                          const std::string& text);

extern const StreamProvider<std::vector<ProductViewModel>> filteredStockProductsProvider;
extern const StreamProvider<std::vector<IngredientViewModel>> filteredStockIngredientsProvider;

}  // namespace tarvex
