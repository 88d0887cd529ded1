// SPDX-License-Identifier: MIT
#include "features/product_search/product_search_result.h"

#include <glibmm/main.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/flowbox.h>
#include <gtkmm/flowboxchild.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/stack.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <utility>

#include "core/async/spawn.h"
#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "core/utils/app_logger.h"
#include "core/l10n/app_exception.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/kit/async_content.h"
#include "features/common/kit/clear_children.h"
#include "features/common/layout/placeholders.h"
#include "features/common/theme/component_css.h"
#include "presentation/icons/icon_codes.h"
#include "repositories/products/product_mutations.h"

namespace tarvex {
namespace {

// Tiles made at once as the end comes near, and at most for a new list.
constexpr std::size_t kProductTilesPage = 60;
// This gap is set on the grid as its column and row spacing, and firstPageSize() counts with the
// same value. If the two differed, the estimate of how many tiles fit the window would be off.
constexpr int kProductTilesGap = 8;

const ComponentCss productSearchResultCss("product-search-result", R"(
.product-search-tiles flowboxchild { padding: 0; }
)");

// The delete reports its own refusal; what it throws stops here.
Task<void> deleteProductQuietly(ProviderContainer* container, std::string productId) {
  try {
    // A coroutine keeps its parameters in its own frame, so the id, taken by value, outlasts the
    // caller's product across the await. The container is only pointed to and must outlive the
    // task.
    auto remove = deleteProductItem(*container, std::move(productId));
    co_await std::move(remove);
  } catch (const OperationCancelled&) {
    // This handler stands before the catch-all so that a cancellation still reaches whoever runs
    // the task instead of being swallowed as a failed delete.
    throw;
  } catch (...) {
  }
}

}  // namespace

// Builds the grid inside the scroller and the scroller inside the state switcher, and only then
// listens to the search, since render() uses all three. From there two paths feed the grid:
// render() puts a new list in it, and the two adjustment handlers ask appendPage() for more of the
// same list.
ProductSearchResult::ProductSearchResult(ProviderContainer& container, std::string searchKey,
                                         ProductSearchResultOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0),
      container_(container),
      searchKey_(std::move(searchKey)),
      options_(std::move(options)) {
  set_name("product-search-result");
  // One set of options serves the whole grid. The pictures pointer doubles as the switch: when it
  // is null a tile draws a plain icon and can be reused for another product.
  tileOptions_ = ProductTileOptions{.onTap = options_.onTap,
                                    .onEdit = options_.onEdit,
                                    .onRecipe = options_.onRecipe,
                                    .stockChipOnlyWhenLow = options_.stockChipOnlyWhenLow,
                                    .tooltip = options_.tileTooltip,
                                    .pictures = options_.showPictures ? &container_ : nullptr};
  // A tile makes its delete button only when this callback is set, so leaving it empty is what
  // hides the action.
  if (options_.allowDelete) tileOptions_.onDelete = [this](const ProductViewModel& p) { deleteProduct(p); };

  scroller_ = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller_->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  tiles_ = Gtk::make_managed<Gtk::FlowBox>();
  tiles_->set_name("product-search-tiles");
  tiles_->get_style_context()->add_class("product-search-tiles");
  tiles_->set_selection_mode(Gtk::SELECTION_NONE);
  tiles_->set_homogeneous(true);
  tiles_->set_min_children_per_line(1);
  // A GtkFlowBox stops at 7 children per line by default; the higher limit lets a wide window fill
  // its rows.
  tiles_->set_max_children_per_line(24);
  tiles_->set_column_spacing(kProductTilesGap);
  tiles_->set_row_spacing(kProductTilesGap);
  // Without this a short list would have its rows stretched over the whole height of the window.
  tiles_->set_valign(Gtk::ALIGN_START);
  tiles_->set_can_focus(false);
  scroller_->add(*tiles_);
  scroller_->get_vadjustment()->signal_value_changed().connect([this] {
    auto adjustment = scroller_->get_vadjustment();
    // More tiles are made once a window's height or less remains below the visible part. With a
    // window of 600 and a content height of 3000 that is from offset 1800 on, where the view ends
    // at 2400.
    if (adjustment->get_value() + adjustment->get_page_size() * 2 >= adjustment->get_upper()) appendPage();
  });
  // A grid that no longer fills its window (it grew) cannot be scrolled to
  // its end: it gets more tiles after this layout.
  scroller_->get_vadjustment()->signal_changed().connect([this] {
    auto adjustment = scroller_->get_vadjustment();
    if (fillQueued_ || shownTiles_ == 0 || shownTiles_ >= products_.size() ||
        adjustment->get_upper() > adjustment->get_page_size())
      return;
    // Several changes of the adjustment may come before the idle call runs; the flag lets them
    // queue just one. If the added page still does not fill the window, the next change of the
    // adjustment queues another.
    fillQueued_ = true;
    Glib::signal_idle().connect_once(whileAlive(*this, [this] {
      fillQueued_ = false;
      appendPage();
    }));
  });
  states_ = Gtk::make_managed<AsyncContent>(
      *scroller_, AsyncContent::Options{.name = "product-search",
                                        .errorTitle = std::string(currentL10n()->sErrorAlBuscarProductos())});
  pack_start(*states_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
  states_->showContent();

  list_ = container_.listen(
      productsSearchProvider(ProductsSearchArgs{searchKey_, options_.showInactive}),
      [this](const AsyncValue<ProductMatches>& products) { render(products); }, {}, true);
}

// The subscription is the last member declared, so it is destroyed first, before the product list
// and options that its callback reads.
ProductSearchResult::~ProductSearchResult() = default;

void ProductSearchResult::render(const AsyncValue<ProductMatches>& products) {
  if (products.isLoading()) {
    states_->showLoading();
    return;
  }
  if (products.hasError()) {
    AppLogger::error("Error en búsqueda de productos: " + errorText(products.error()), "product_search");
    states_->showError(products.error());
    return;
  }
  // A stock change keeps the rows: only its tile is made again.
  if (shownTiles_ > 0 && products.value().sameRowsAs(products_)) {
    refreshChangedTiles(products.value());
    return;
  }
  // The tile that holds the keyboard keeps it in the new list, where it stays.
  const std::optional<std::string> focused = focusedProductId();
  const double scrolled = scroller_->get_vadjustment()->get_value();
  products_ = products.value();
  if (products_.empty()) {
    // This also sets the shown count to 0, so appendPage() does nothing while the list is empty
    // and the next result is laid out as a new list.
    hideTilesFrom(0);
    showEmpty();
    return;
  }
  scroller_->get_vadjustment()->set_value(0);
  showTiles(std::min(products_.size(), firstPageSize()));
  states_->showContent();
  // Tiles are reused by position, so the focused button may now belong to another product. The
  // focus and the old scroll offset return only if the product is among the tiles just shown;
  // otherwise the list stays at its top.
  if (focused)
    for (std::size_t i = 0; i < shownTiles_; ++i)
      if (ProductTile* tile = tileAt(i); tile != nullptr && tile->product().id == *focused) {
        scroller_->get_vadjustment()->set_value(scrolled);
        tile->tapArea().grab_focus();
      }
}

std::size_t ProductSearchResult::firstPageSize() const {
  // What the window shows and a row more: a keystroke lays out no more
  // tiles than are seen; scrolling makes the others.
  const int width = scroller_->get_allocated_width();
  const int height = scroller_->get_allocated_height();
  // Before its first layout GTK reports a size of 1 by 1, from which nothing can be worked out, so
  // a full page is made.
  if (width <= 1 || height <= 1) return kProductTilesPage;
  // The last column needs no gap after it, hence the gap added to the width. Were tiles 150 wide,
  // a width of 624 would give 632 / 158 = 4 columns, exactly 4 * 150 + 3 * 8.
  const int columns = std::max(1, (width + kProductTilesGap) / (kProductTileWidth + kProductTilesGap));
  const int rowHeight = productTileHeight(options_.showPictures) + kProductTilesGap;
  // The division rounds up, so a row cut off at the bottom counts, and one more is added. With a
  // row height of 100, a window of 650 gives 7 + 1 = 8 rows.
  const int rows = (height + rowHeight - 1) / rowHeight + 1;
  return std::clamp(static_cast<std::size_t>(columns * rows), std::size_t{1}, kProductTilesPage);
}

ProductTile* ProductSearchResult::tileAt(std::size_t index) {
  Gtk::FlowBoxChild* child = tiles_->get_child_at_index(static_cast<int>(index));
  return child != nullptr ? dynamic_cast<ProductTile*>(child->get_child()) : nullptr;
}

void ProductSearchResult::showTiles(std::size_t count) {
  // The grid's tiles show the new list's first products in place: a
  // keystroke changes their texts instead of making widgets.
  tileEntries_.resize(count);
  // With 60 tiles made, a count of 24 reuses 24 and makes none, while a count of 120 reuses 60 and
  // makes 60.
  const std::size_t reused = std::min(count, madeTiles_);
  for (std::size_t i = 0; i < reused; ++i) {
    tileEntries_[i] = products_.entryAt(i);
    Gtk::FlowBoxChild* child = tiles_->get_child_at_index(static_cast<int>(i));
    auto* tile = dynamic_cast<ProductTile*>(child->get_child());
    // A tile with a picture refuses another product and is replaced inside its existing grid
    // child, so the positions of the others do not move.
    if (tile == nullptr || !tile->showProduct(products_[i])) {
      if (tile != nullptr) discardChild(*child, *tile);
      tile = Gtk::make_managed<ProductTile>(products_[i], tileOptions_);
      child->add(*tile);
    }
    // hideTilesFrom() hides both the grid child and the tile in it, so both have to be shown
    // again.
    tile->show();
    child->show();
  }
  for (std::size_t i = madeTiles_; i < count; ++i) {
    tileEntries_[i] = products_.entryAt(i);
    auto* tile = Gtk::make_managed<ProductTile>(products_[i], tileOptions_);
    tiles_->add(*tile);
    // The flow box wraps an added widget in a child of its own. That wrapper must not take the
    // focus, or the Tab key would stop at it before reaching the tile's button.
    if (auto* child = tile->get_parent()) {
      child->set_can_focus(false);
      child->show();
    }
  }
  madeTiles_ = std::max(madeTiles_, count);
  shownTiles_ = count;
  hideTilesFrom(count);
}

void ProductSearchResult::hideTilesFrom(std::size_t index) {
  // A first page's worth is kept hidden for the next list; tiles made by
  // scrolling further go.
  while (madeTiles_ > std::max(index, kProductTilesPage)) {
    // Removal runs from the end, so the indexes of the tiles that stay are unchanged. With 180
    // made and 24 shown, 120 go and 36 stay hidden.
    Gtk::FlowBoxChild* child = tiles_->get_child_at_index(static_cast<int>(--madeTiles_));
    if (child != nullptr) discardChild(*tiles_, *child);
  }
  for (std::size_t i = index; i < madeTiles_; ++i) {
    Gtk::FlowBoxChild* child = tiles_->get_child_at_index(static_cast<int>(i));
    if (child == nullptr || !child->get_visible()) continue;
    child->hide();
    if (auto* tile = dynamic_cast<ProductTile*>(child->get_child())) tile->hideProduct();
  }
  shownTiles_ = std::min(shownTiles_, index);
  tileEntries_.resize(shownTiles_);
}

std::optional<std::string> ProductSearchResult::focusedProductId() {
  auto* window = dynamic_cast<Gtk::Window*>(get_toplevel());
  for (Gtk::Widget* at = window != nullptr ? window->get_focus() : nullptr; at != nullptr; at = at->get_parent()) {
    // The focus sits on a button inside the tile, so the walk goes up through the parents. A tile
    // of another grid in the same window does not count.
    if (auto* tile = dynamic_cast<ProductTile*>(at)) return tile->is_ancestor(*tiles_) ? std::optional(tile->product().id) : std::nullopt;
  }
  return std::nullopt;
}

void ProductSearchResult::showEmpty() {
  const std::string query = container_.read(productsSearchQueryProvider(searchKey_));
  EmptyInfo::Options info{.icon = IconCodes::searchOff, .text = std::string(currentL10n()->sNoSeEncontraronProductos())};
  if (!query.empty() && options_.onCreateProduct) {
    info.actionLabel = "Crear producto";
    // The action holds its own copies of the callback and the query, so it passes on the text that
    // was searched when this notice was made.
    auto create = options_.onCreateProduct;
    info.onAction = [create, query] { create(query); };
  }
  auto* notice = Gtk::make_managed<EmptyInfo>(std::move(info));
  notice->set_valign(Gtk::ALIGN_CENTER);
  states_->showEmpty(*notice);
}

void ProductSearchResult::refreshChangedTiles(const ProductMatches& products) {
  products_ = products;
  // Read before the loop, because a discarded tile takes the focus with it. A tile that updates in
  // place keeps the focus by itself; only a rebuilt one has to grab it again.
  const std::optional<std::string> focused = focusedProductId();
  for (std::size_t i = 0; i < shownTiles_; ++i) {
    if (tileEntries_[i] == products_.entryAt(i)) continue;
    tileEntries_[i] = products_.entryAt(i);
    Gtk::FlowBoxChild* child = tiles_->get_child_at_index(static_cast<int>(i));
    if (child == nullptr) continue;
    auto* tile = dynamic_cast<ProductTile*>(child->get_child());
    if (tile != nullptr && tile->showProduct(products_[i])) continue;
    if (tile != nullptr) discardChild(*child, *tile);
    tile = Gtk::make_managed<ProductTile>(products_[i], tileOptions_);
    child->add(*tile);
    tile->show();
    if (focused && *focused == products_[i].id) tile->tapArea().grab_focus();
  }
}

void ProductSearchResult::appendPage() {
  if (shownTiles_ == 0 || shownTiles_ >= products_.size()) return;
  // showTiles() takes the total, not the number to add. With 130 products and 24 shown, the steps
  // are 84 and then 130.
  showTiles(std::min(products_.size(), shownTiles_ + kProductTilesPage));
}

void ProductSearchResult::deleteProduct(const ProductViewModel& product) {
  // The task gets the container and not this widget, so it does not depend on the grid staying
  // open.
  spawn(deleteProductQuietly(&container_, product.id));
}

}  // namespace tarvex
