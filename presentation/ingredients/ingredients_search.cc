// SPDX-License-Identifier: MIT
#include "presentation/ingredients/ingredients_search.h"

#include "core/l10n/app_localizations.h"
#include "core/streams/combinators.h"
#include "repositories/ingredients/ingredient_repository.h"
#include "repositories/ingredients/ingredient_repository_provider.h"

namespace tarvex {

// Feeds the ingredient search panels and their export. The query is kept per panel id, while one
// catalogue, converted from the repository's rows, is shared by all panels. The search provider
// watches both and filters again whenever either changes, so typing does not run the conversion
// again. The export works on whatever list it is handed.
const Family<NotifierProvider<IngredientsSearchQuery>, std::string> ingredientsSearchQueryProvider(
    [](Ref&, const std::string&) { return std::make_shared<IngredientsSearchQuery>(); },
    {.autoDispose = true, .name = "ingredientsSearchQueryProvider"});

const StreamProvider<std::shared_ptr<const std::vector<IngredientViewModel>>> ingredientCatalogueProvider(
    [](Ref& ref) {
      // Watching the repository provider, not just reading it, rebuilds the stream when another
      // repository takes its place.
      std::shared_ptr<IngredientRepository> ingredients = ref.watch(ingredientRepositoryProvider);
      return map(ingredients->watchAll(), [](const std::vector<Ingredient>& rows) {
        auto models = std::make_shared<std::vector<IngredientViewModel>>();
        models->reserve(rows.size());
        for (const Ingredient& row : rows) models->push_back(IngredientViewModel::fromIngredient(row, false));
        // The list is shared as a pointer to const, so handing it to several panels copies no
        // models and none of them can alter it.
        return std::shared_ptr<const std::vector<IngredientViewModel>>(std::move(models));
      });
    },
    {.autoDispose = true, .name = "ingredientCatalogueProvider"});

std::vector<IngredientViewModel> ingredientsMatching(const std::vector<IngredientViewModel>& ingredients,
                                                     const std::string& query) {
  return namesMatching(ingredients, query);
}

const Family<StreamProvider<std::vector<IngredientViewModel>>, std::string> ingredientsSearchProvider(
    [](Ref& ref, const std::string& instanceId) -> Stream<std::vector<IngredientViewModel>> {
      const std::string query = ref.watch(ingredientsSearchQueryProvider(instanceId));
      const auto catalogue = ref.watch(ingredientCatalogueProvider);
      // The error is tested before the value, so a failed catalogue shows as an error even if it
      // still carries an earlier list.
      if (catalogue.hasError()) return Stream<std::vector<IngredientViewModel>>::error(catalogue.error());
      // A stream that emits nothing keeps the panel without a result until the catalogue arrives;
      // an empty list would look like a search with no matches.
      if (!catalogue.hasValue()) return Stream<std::vector<IngredientViewModel>>::never();
      return Stream<std::vector<IngredientViewModel>>::value(ingredientsMatching(*catalogue.value(), query));
    },
    {.autoDispose = true, .name = "ingredientsSearchProvider"});

ExportTable ingredientsExportTable(const std::vector<IngredientViewModel>& ingredients) {
  const auto l10n = currentL10n();
  ExportTable table{.headers = {"ID", std::string(l10n->sNombre2()), std::string(l10n->productCodeLabel()),
                                std::string(l10n->sPrecioCompra()), std::string(l10n->sStock()),
                                std::string(l10n->sStockMin()), std::string(l10n->sUnidad()),
                                std::string(l10n->productDescriptionLabel())},
                    .rows = {}};
  for (const IngredientViewModel& ingredient : ingredients) {
    // The cells follow the order of the eight headers above, so a column must be added or moved in
    // both places. A missing description still fills its cell, with empty text.
    table.rows.push_back(ExportRow{ingredient.id, ingredient.name, ingredient.code, ingredient.unitaryPriceBuy,
                                   ingredient.stock, ingredient.stockMin, label(ingredient.unit),
                                   ingredient.description.value_or("")});
  }
  return table;
}

}  // namespace tarvex
