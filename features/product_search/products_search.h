// SPDX-License-Identifier: MIT
#pragma once
// The catalogue half of a selling or product screen: the search field over
// the product tiles, with the category navigator beside them (from 600 wide)
// or above them as chips. Its query and category live under the search key,
// the name of the route it is shown in, and are reset when the screen goes.
//
// The sales screen:
//
//   auto* search = Gtk::make_managed<ProductsSearch>(container, "PosRoute", ProductsSearchOptions{
//       .onTap = [cart](const ProductViewModel& p) { spawn(cart->addToCart(p)); },
//       .stockChipOnlyWhenLow = true,
//       .tileTooltip = std::string(currentL10n()->sTocaParaAgregarAlCarrito())});
//
// Widget names: "product-search-field", "product-search-scan",
// "product-search-clear", "product-search-export" (and its items
// "product-search-export-xls", "-pdf", "-print"), "product-search-body";
// the grid's and navigator's in their headers.
#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <string>

#include "core/async/clock.h"
#include "core/async/spawn.h"
#include "repositories/inventory/inventory_item_view_model.h"

namespace Gtk {
class Entry;
class MenuButton;
}  // namespace Gtk

namespace tarvex {

class ProviderContainer;
class ProductSearchResult;
enum class TableExportFormat;
class ProductCategoryNavigator;

struct ProductsSearchOptions {
  /// A tile tapped (the sales screen adds it to the active cart).
  std::function<void(const ProductViewModel&)> onTap;
  /// An edit button on every tile when given.
  std::function<void(const ProductViewModel&)> onEdit{};
  /// A recipe button on every tile when given.
  std::function<void(const ProductViewModel&)> onRecipe{};
  /// A delete button on every tile (deleteProductItem after confirmation).
  bool allowDelete = false;
  bool showInactive = false;
  /// A tile's stock chip only below its minimum stock; otherwise always.
  bool stockChipOnlyWhenLow = false;
  /// The export menu (XLSX, PDF, print) in the field.
  bool showExportMenu = false;
  std::string tileTooltip{};
  /// "Crear producto" on an empty result of a query, given the query as the
  /// new product's code (the product form's screen opens it).
  std::function<void(const std::string& code)> onCreateProduct{};
  /// Drives the navigator's animations.
  std::shared_ptr<Clock> clock = systemClock();
  /// Each tile with its product's picture (the products screen; the sales
  /// screen keeps its text tiles).
  bool showPictures = false;
};

class ProductsSearch : public Gtk::Box {
 public:
  ProductsSearch(ProviderContainer& container, std::string searchKey, ProductsSearchOptions options);
  ~ProductsSearch() override;

  /// Whether the categories are the side panel (true) or the chip strip.
  bool usesSidePanel() const { return sidePanel_; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void layOut(bool sidePanel);
  void scan();
  void exportAs(TableExportFormat format);

  ProviderContainer& container_;
  std::string searchKey_;
  ProductsSearchOptions options_;
  Gtk::Entry* field_ = nullptr;
  Gtk::MenuButton* exportButton_ = nullptr;
  Gtk::Box* body_ = nullptr;
  ProductSearchResult* result_ = nullptr;
  ProductCategoryNavigator* navigator_ = nullptr;
  bool sidePanel_ = false;
  bool laidOut_ = false;
  bool exporting_ = false;
  AsyncScope tasks_;
};

}  // namespace tarvex
