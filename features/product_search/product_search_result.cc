// SPDX-License-Identifier: MIT
#include "features/product_search/product_search_result.h"

#include <gtkmm/adjustment.h>
#include <gtkmm/flowbox.h>
#include <gtkmm/flowboxchild.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/stack.h>
#include <gtkmm/window.h>

#include <utility>

#include "core/async/spawn.h"
#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "core/utils/app_logger.h"
#include "core/l10n/app_exception.h"
#include "features/common/kit/async_content.h"
#include "features/common/kit/clear_children.h"
#include "features/common/layout/placeholders.h"
#include "features/common/theme/component_css.h"
#include "presentation/icons/icon_codes.h"
#include "repositories/products/product_mutations.h"

namespace tarvex {
namespace {

// Tiles made at once, and again each time the end comes near.
constexpr std::size_t kProductTilesPage = 60;

const ComponentCss productSearchResultCss("product-search-result", R"(
.product-search-tiles flowboxchild { padding: 0; }
)");

// The delete reports its own refusal; what it throws stops here.
Task<void> deleteProductQuietly(ProviderContainer* container, std::string productId) {
  try {
    auto remove = deleteProductItem(*container, std::move(productId));
    co_await std::move(remove);
  } catch (const OperationCancelled&) {
    throw;
  } catch (...) {
  }
}

}  // namespace

ProductSearchResult::ProductSearchResult(ProviderContainer& container, std::string searchKey,
                                         ProductSearchResultOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0),
      container_(container),
      searchKey_(std::move(searchKey)),
      options_(std::move(options)) {
  set_name("product-search-result");
  tileOptions_ = ProductTileOptions{.onTap = options_.onTap,
                                    .onEdit = options_.onEdit,
                                    .onRecipe = options_.onRecipe,
                                    .stockChipOnlyWhenLow = options_.stockChipOnlyWhenLow,
                                    .tooltip = options_.tileTooltip,
                                    .pictures = options_.showPictures ? &container_ : nullptr};
  if (options_.allowDelete) tileOptions_.onDelete = [this](const ProductViewModel& p) { deleteProduct(p); };

  scroller_ = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller_->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  tiles_ = Gtk::make_managed<Gtk::FlowBox>();
  tiles_->set_name("product-search-tiles");
  tiles_->get_style_context()->add_class("product-search-tiles");
  tiles_->set_selection_mode(Gtk::SELECTION_NONE);
  tiles_->set_homogeneous(true);
  tiles_->set_min_children_per_line(1);
  tiles_->set_max_children_per_line(24);
  tiles_->set_column_spacing(8);
  tiles_->set_row_spacing(8);
  tiles_->set_valign(Gtk::ALIGN_START);
  tiles_->set_can_focus(false);
  scroller_->add(*tiles_);
  scroller_->get_vadjustment()->signal_value_changed().connect([this] {
    auto adjustment = scroller_->get_vadjustment();
    if (adjustment->get_value() + adjustment->get_page_size() * 2 >= adjustment->get_upper()) appendPage();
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
  clearChildren(*tiles_);
  tileEntries_.clear();
  shownTiles_ = 0;
  if (products_.empty()) {
    showEmpty();
    return;
  }
  scroller_->get_vadjustment()->set_value(0);
  appendPage();
  states_->showContent();
  if (focused)
    for (Gtk::Widget* child : tiles_->get_children())
      if (auto* tile = dynamic_cast<ProductTile*>(static_cast<Gtk::Bin*>(child)->get_child());
          tile != nullptr && tile->product().id == *focused) {
        scroller_->get_vadjustment()->set_value(scrolled);
        tile->grab_focus();
      }
}

std::optional<std::string> ProductSearchResult::focusedProductId() {
  auto* window = dynamic_cast<Gtk::Window*>(get_toplevel());
  for (Gtk::Widget* at = window != nullptr ? window->get_focus() : nullptr; at != nullptr; at = at->get_parent()) {
    if (auto* tile = dynamic_cast<ProductTile*>(at)) return tile->is_ancestor(*tiles_) ? std::optional(tile->product().id) : std::nullopt;
  }
  return std::nullopt;
}

void ProductSearchResult::showEmpty() {
  const std::string query = container_.read(productsSearchQueryProvider(searchKey_));
  EmptyInfo::Options info{.icon = IconCodes::searchOff, .text = std::string(currentL10n()->sNoSeEncontraronProductos())};
  if (!query.empty() && options_.onCreateProduct) {
    info.actionLabel = "Crear producto";
    auto create = options_.onCreateProduct;
    info.onAction = [create, query] { create(query); };
  }
  auto* notice = Gtk::make_managed<EmptyInfo>(std::move(info));
  notice->set_valign(Gtk::ALIGN_CENTER);
  states_->showEmpty(*notice);
}

void ProductSearchResult::refreshChangedTiles(const ProductMatches& products) {
  products_ = products;
  const std::optional<std::string> focused = focusedProductId();
  for (std::size_t i = 0; i < shownTiles_; ++i) {
    if (tileEntries_[i] == products_.entryAt(i)) continue;
    tileEntries_[i] = products_.entryAt(i);
    Gtk::FlowBoxChild* child = tiles_->get_child_at_index(static_cast<int>(i));
    if (child == nullptr) continue;
    if (Gtk::Widget* shown = child->get_child()) discardChild(*child, *shown);
    auto* tile = Gtk::make_managed<ProductTile>(products_[i], tileOptions_);
    child->add(*tile);
    tile->show();
    if (focused && *focused == products_[i].id) tile->grab_focus();
  }
}

void ProductSearchResult::appendPage() {
  const std::size_t end = std::min(products_.size(), shownTiles_ + kProductTilesPage);
  for (; shownTiles_ < end; ++shownTiles_) {
    auto* tile = Gtk::make_managed<ProductTile>(products_[shownTiles_], tileOptions_);
    tileEntries_.push_back(products_.entryAt(shownTiles_));
    tiles_->add(*tile);
    if (auto* child = tile->get_parent()) {
      child->set_can_focus(false);
      child->show();
    }
  }
}

void ProductSearchResult::deleteProduct(const ProductViewModel& product) {
  spawn(deleteProductQuietly(&container_, product.id));
}

}  // namespace tarvex
