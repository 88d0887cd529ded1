// SPDX-License-Identifier: MIT
#include "presentation/stocks/stocks_providers.h"

#include "core/streams/combinators.h"
#include "core/utils/text_normalizer.h"
#include "repositories/ingredients/ingredient_repository.h"
#include "repositories/ingredients/ingredient_repository_provider.h"
#include "repositories/products/product_repository.h"
#include "repositories/products/product_repository_provider.h"

namespace tarvex {

// Supplies the stock screens with products and ingredients filtered by one shared search text.
// Each stream provider watches that text and its repository's full list, and maps every list that
// arrives through the matching function, which also turns the rows into view models. The filtering
// happens here in memory, and the order of the repository's rows is kept.
const NotifierProvider<StocksSearch> stocksSearchProvider([](Ref&) { return std::make_shared<StocksSearch>(); },
                                                          {.autoDispose = true, .name = "stocksSearchProvider"});

std::vector<ProductViewModel> stockProductsMatching(const std::vector<Product>& products, const std::string& text) {
  // Lowered once before the loop; each name is lowered in turn and must contain the text as one
  // unbroken piece. An empty text keeps every product.
  const std::string wanted = TextNormalizer::lowerCase(text);
  std::vector<ProductViewModel> kept;
  for (const Product& product : products) {
    if (wanted.empty() || TextNormalizer::lowerCase(product.name).find(wanted) != std::string::npos) {
      kept.push_back(ProductViewModel::fromEntity(product));
    }
  }
  return kept;
}

std::vector<IngredientViewModel> stockIngredientsMatching(const std::vector<Ingredient>& ingredients,
                                                          const std::string& text) {
  std::vector<IngredientViewModel> kept;
  for (const Ingredient& ingredient : ingredients) {
    // Ingredients go through fuzzyContains, unlike products, so a change to one search does not
    // carry over to the other.
    if (text.empty() || TextNormalizer::fuzzyContains(ingredient.name, text)) {
      kept.push_back(IngredientViewModel::fromIngredient(ingredient));
    }
  }
  return kept;
}

const StreamProvider<std::vector<ProductViewModel>> filteredStockProductsProvider(
    [](Ref& ref) {
      // Watched, not just read, so that a new search text leads to a new filtered stream.
      const std::string text = ref.watch(stocksSearchProvider);
      return map(ref.watch(productRepositoryProvider)->watchAll(),
                 [text](const std::vector<Product>& products) { return stockProductsMatching(products, text); });
    },
    {.autoDispose = true, .name = "filteredStockProductsProvider"});

const StreamProvider<std::vector<IngredientViewModel>> filteredStockIngredientsProvider(
    [](Ref& ref) {
      const std::string text = ref.watch(stocksSearchProvider);
      // The text is captured by value because the mapping runs for lists that arrive after this
      // function has returned.
      return map(ref.watch(ingredientRepositoryProvider)->watchAll(), [text](const std::vector<Ingredient>& rows) {
        return stockIngredientsMatching(rows, text);
      });
    },
    {.autoDispose = true, .name = "filteredStockIngredientsProvider"});

}  // namespace tarvex
