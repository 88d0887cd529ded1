// SPDX-License-Identifier: MIT
#pragma once
// The state behind an ingredient search panel: its query (one per panel) and
// the ingredients whose names hold it, following the repository of the mode.
// The list is read once per change of the ingredients; a keystroke filters
// what was read. Pictures are left to the cards, which load their own.
#include <memory>
#include <string>
#include <vector>

#include "core/printing/export_table.h"
#include "core/providers/notifier.h"
#include "core/providers/provider.h"
#include "presentation/filters/search_text.h"
#include "repositories/inventory/inventory_item_view_model.h"

namespace tarvex {

using IngredientsSearchQuery = SearchText;

/// By panel instance id; dropped with the last panel that listens.
extern const Family<NotifierProvider<IngredientsSearchQuery>, std::string> ingredientsSearchQueryProvider;

/// Every ingredient as a view model without pictures, newest first.
extern const StreamProvider<std::shared_ptr<const std::vector<IngredientViewModel>>> ingredientCatalogueProvider;

/// Those whose name holds the query (lower case, accents folded), in order;
/// all for an empty query. Only names are searched.
std::vector<IngredientViewModel> ingredientsMatching(const std::vector<IngredientViewModel>& ingredients,
                                                     const std::string& query);

/// The panel's list: the catalogue through the panel's query.
extern const Family<StreamProvider<std::vector<IngredientViewModel>>, std::string> ingredientsSearchProvider;

/// The export of a panel's list, in its order: one row per ingredient (id,
/// name, code, buying price, stock and minimum as numbers, the unit's label,
/// the description or "").
ExportTable ingredientsExportTable(const std::vector<IngredientViewModel>& ingredients);

}  // namespace tarvex
