// SPDX-License-Identifier: MIT
#pragma once
// The state of a product search block, kept per key: the name of the route
// the block is shown in, so the sales screen and the products screen keep
// their own query, category and panel state. Every family here is
// discarded with the last widget that listens, so leaving a screen resets
// its search.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/providers/notifier.h"
#include "core/providers/provider.h"
#include "presentation/filters/search_text.h"
#include "presentation/product_search/product_search_matching.h"

namespace tarvex {

/// The search field's text.
using ProductsSearchQuery = SearchText;

/// The category choice; choosing the chosen one again keeps it.
class ProductsSearchCategory : public Notifier<ProductCategorySelection> {
 public:
  ProductsSearchCategory() : Notifier(ProductCategorySelection(AllProductCategories{})) {}
  void select(ProductCategorySelection selection) { setState(std::move(selection)); }
};

/// Whether the side panel of categories is collapsed; open at start.
class ProductCategoryPanelCollapsed : public Notifier<bool> {
 public:
  ProductCategoryPanelCollapsed() : Notifier(false) {}
  void toggle() { setState(!state()); }
};

extern const Family<NotifierProvider<ProductsSearchQuery>, std::string> productsSearchQueryProvider;
extern const Family<NotifierProvider<ProductsSearchCategory>, std::string> productsSearchCategoryProvider;
extern const Family<NotifierProvider<ProductCategoryPanelCollapsed>, std::string> productCategoryPanelCollapsedProvider;

/// The catalogue of the mode's product repository with the search texts of
/// each product, following every change of products or recipes (in place
/// where the change keeps the list's order and filters' texts). Shared by
/// every search block on screen.
extern const StreamProvider<std::shared_ptr<const ProductCatalogue>> productCatalogueProvider;

struct ProductsSearchArgs {
  std::string instanceId;  // the search key
  bool showInactive = false;
  bool operator==(const ProductsSearchArgs&) const = default;
};

/// The products a block shows: the catalogue through the key's query and
/// category (and the active flag). A keystroke filters the catalogue
/// already read; it does not read the database again. After a change in
/// place the block gets the same rows (ProductMatches::sameRowsAs).
extern const Family<StreamProvider<ProductMatches>, ProductsSearchArgs> productsSearchProvider;

}  // namespace tarvex

template <>
struct std::hash<tarvex::ProductsSearchArgs> {
  std::size_t operator()(const tarvex::ProductsSearchArgs& a) const noexcept {
    return std::hash<std::string>()(a.instanceId) * 31 + (a.showInactive ? 1 : 0);
  }
};
