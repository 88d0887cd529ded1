// SPDX-License-Identifier: MIT
#pragma once
// The product list a search shows: the catalogue as the repository gives it
// (newest first), narrowed by the active flag, the category choice and the
// query, in that order. The order is kept; nothing is sorted or cut.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/daos/products_dao.h"
#include "repositories/inventory/inventory_item_view_model.h"
#include "repositories/product_categories/product_category_selection.h"

namespace tarvex {

/// One product with its name and code already normalized, so that a
/// keystroke only normalizes the query.
struct ProductCatalogueEntry {
  ProductViewModel product;
  std::string normalizedName;
  std::string normalizedCode;
};

/// The products of one emission of the repository, in its order.
using ProductCatalogue = std::vector<ProductCatalogueEntry>;

/// Each product's view model (recipe included, no images) with its search texts.
std::shared_ptr<const ProductCatalogue> buildProductCatalogue(const std::vector<ProductWithRecipe>& products);

struct ProductSearchFilter {
  /// As typed: not trimmed (a single space finds the names holding one).
  std::string query;
  ProductCategorySelection category = AllProductCategories{};
  bool showInactive = false;
};

/// The products the filter keeps: inactive ones only with showInactive; the
/// category choice; then the query found, case and accents ignored, in the
/// name or else in the code (an empty query keeps all).
std::vector<ProductViewModel> productsMatching(const ProductCatalogue& catalogue, const ProductSearchFilter& filter);

}  // namespace tarvex
