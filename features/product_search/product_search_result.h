// SPDX-License-Identifier: MIT
#pragma once
// The grid of a search block's products: loading, the error, "No products
// found" (with the create action for a query), or the tiles. A new list (a
// keystroke) shows as many tiles as the window holds and a row more, in the
// tiles already made, changing only their texts; more are made a page at a
// time as the grid is scrolled.
#include <gtkmm/box.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/providers/async_value.h"
#include "core/streams/subscription.h"
#include "features/product_search/product_tile.h"
#include "presentation/product_search/products_search_providers.h"

namespace Gtk {
class FlowBox;
class ScrolledWindow;
}  // namespace Gtk

namespace tarvex {

class AsyncContent;
class ProviderContainer;

struct ProductSearchResultOptions {
  std::function<void(const ProductViewModel&)> onTap;
  std::function<void(const ProductViewModel&)> onEdit{};
  std::function<void(const ProductViewModel&)> onRecipe{};
  bool allowDelete = false;
  bool showInactive = false;
  bool stockChipOnlyWhenLow = false;
  std::string tileTooltip{};
  /// "Crear producto" for a query that found nothing, with the query as the
  /// new product's code; no action without it.
  std::function<void(const std::string& code)> onCreateProduct{};
  /// Each tile with its product's picture (ProductTileOptions::pictures).
  bool showPictures = false;
};

class ProductSearchResult : public Gtk::Box {
 public:
  ProductSearchResult(ProviderContainer& container, std::string searchKey, ProductSearchResultOptions options);
  ~ProductSearchResult() override;

  /// How many products the list holds and how many tiles exist now.
  std::size_t productCount() const { return products_.size(); }
  std::size_t tileCount() const { return shownTiles_; }

 private:
  void render(const AsyncValue<ProductMatches>& products);
  /// Makes again the tiles whose product changed in place; the others stay.
  void refreshChangedTiles(const ProductMatches& products);
  void showEmpty();
  void appendPage();
  /// The list's first `count` products in the grid: its tiles shown again
  /// with them, new ones made where there are too few, the rest hidden.
  void showTiles(std::size_t count);
  void hideTilesFrom(std::size_t index);
  ProductTile* tileAt(std::size_t index);
  std::size_t firstPageSize() const;
  /// The product of the tile that has the window's focus; none when no tile has it.
  std::optional<std::string> focusedProductId();
  void deleteProduct(const ProductViewModel& product);

  ProviderContainer& container_;
  std::string searchKey_;
  ProductSearchResultOptions options_;
  ProductTileOptions tileOptions_;
  AsyncContent* states_ = nullptr;
  Gtk::ScrolledWindow* scroller_ = nullptr;
  Gtk::FlowBox* tiles_ = nullptr;
  ProductMatches products_;
  std::vector<ProductCatalogue::Entry> tileEntries_;  // the entry each tile shows
  std::size_t shownTiles_ = 0;
  std::size_t madeTiles_ = 0;
  bool fillQueued_ = false;  // the shown ones first, then hidden ones kept for the next list
  Subscription list_;
};

}  // namespace tarvex
