// SPDX-License-Identifier: MIT
#include "features/product_search/products_search.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/popover.h>

#include <chrono>
#include <exception>
#include <utility>

#include "core/async/cancellation.h"
#include "core/l10n/app_localizations.h"
#include "core/printing/printing_provider.h"
#include "core/providers/provider_container.h"
#include "core/utils/stack_trace.h"
#include "features/common/barcode/barcode_scanner_dialog.h"
#include "features/common/errors/error_snackbar.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/kit/clear_children.h"
#include "features/common/layout/buttons.h"
#include "features/common/table/export_menu_button.h"
#include "features/common/table/sortable_table_view.h"
#include "features/common/table/table_export_action.h"
#include "features/common/theme/component_css.h"
#include "features/product_search/product_category_navigator.h"
#include "features/product_search/product_search_result.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/printing/document_export.h"
#include "presentation/printing/printing_service.h"
#include "presentation/product_search/product_category_entries.h"
#include "presentation/product_search/product_search_export.h"
#include "presentation/product_search/products_search_providers.h"

namespace tarvex {
namespace {

// Joins a search entry, the product result and a category navigator, all working on the query and
// category held by providers under one search key. Typing, scanning and clearing all change the
// entry, and its changed signal writes the query. The navigator's shape follows the body's width:
// a different shape is noticed during allocation and applied later from an idle callback. Scans
// and exports run as coroutines in the widget's task scope, so they can outlast the click that
// began them, and one flag keeps a second export from starting while the first runs.
constexpr int kProductSearchGap = 8;

const ComponentCss productsSearchCss("products-search", R"(
.products-search-field { border: 1px solid @outline; border-radius: 10px; padding: 2px 4px 2px 10px;
  background-color: @surface_container_lowest; }
.products-search-field:focus-within { border-color: @primary; }
.products-search-field entry { border: none; box-shadow: none; background: none; }
.products-search-field-icon { color: @on_surface_variant; }
.products-search-field-button { color: @on_surface_variant; padding: 4px; min-width: 28px; min-height: 28px; }
)");

// With focusOnClick off, a click on one of these buttons leaves the keyboard focus where it was.
Gtk::Button* productSearchFieldButton(int icon, const std::string& name, const std::string& tooltip) {
  return flatIconButton(icon, name, tooltip,
                        {.size = 20, .classes = {"products-search-field-button"}, .focusOnClick = false});
}

// The widget pointers are raw, so after the dialog's await they may be used only once the liveness
// check has passed. A dialog that ends without a code leaves the field as it was.
Task<void> scanIntoSearchField(WidgetLiveness alive, Gtk::Widget* context, Gtk::Entry* field) {
  auto dialog = showBarcodeScannerDialog(*context);
  const std::optional<std::string> code = co_await std::move(dialog);
  if (!alive.alive() || !code) co_return;
  // Setting the text emits the entry's changed signal, and that handler passes the code on to the
  // query, so a scan needs no provider call of its own.
  field->set_text(*code);
  // Position -1 puts the cursor after the last character, so further typing appends to the code.
  field->set_position(-1);
}

// The list the grid shows, exported or printed; the flag is cleared however it ends.
Task<void> exportSearchedProducts(WidgetLiveness alive, Gtk::Widget* context, bool* exporting,
                                  ProviderContainer* container, std::string searchKey, bool showInactive,
                                  TableExportFormat format) {
  // The flag is a member of the widget, reached through a raw pointer, so the reset gets the
  // liveness together with the setter.
  BusyFlagReset clearFlag(alive, [exporting](bool on) { *exporting = on; });
  const auto l10n = currentL10n();
  // The key is a by-value parameter, so the coroutine keeps its own copy across the awaits.
  const auto listed = productsSearchProvider(ProductsSearchArgs{searchKey, showInactive});
  auto current = firstResult(*container, listed);
  const ProductMatches products = co_await std::move(current);
  ExportTable table = productsExportTable(products, *l10n);
  auto saving = exportTableAs(*container, *context, format,
                                 TableExportNames{.fileName = "productos", .title = std::string(l10n->sProductos()),
                                                  .subtitle = std::nullopt, .auditEntity = "product"},
                                 std::move(table));
  co_await std::move(saving);
}

}  // namespace

// The options are moved into options_ before the body runs, so everything below reads options_ and
// not the parameter. The result is created once here; the navigator is left to layOut, which may
// replace it many times.
ProductsSearch::ProductsSearch(ProviderContainer& container, std::string searchKey, ProductsSearchOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, kProductSearchGap),
      container_(container),
      searchKey_(std::move(searchKey)),
      options_(std::move(options)) {
  set_name("products-search");
  set_margin_start(kProductSearchGap);
  set_margin_end(kProductSearchGap);
  set_margin_top(kProductSearchGap);
  set_margin_bottom(kProductSearchGap);
  const auto l10n = currentL10n();

  auto* fieldRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  fieldRow->get_style_context()->add_class("products-search-field");
  auto* searchIcon = Gtk::make_managed<IconGlyph>(IconCodes::search, 20);
  searchIcon->get_style_context()->add_class("products-search-field-icon");
  fieldRow->pack_start(*searchIcon, Gtk::PACK_SHRINK);
  field_ = Gtk::make_managed<Gtk::Entry>();
  field_->set_name("product-search-field");
  field_->set_placeholder_text(std::string(l10n->sBuscarProducto()));
  field_->set_tooltip_text(std::string(l10n->sBuscarProducto()));
  setAccessibleName(*field_, std::string(l10n->sBuscarProducto()));
  field_->set_has_frame(false);
  // Runs for typed text and for set_text alike, which is how a scanned code reaches the query.
  field_->signal_changed().connect([this] {
    container_.read(productsSearchQueryProvider(searchKey_).notifier())->set(std::string(field_->get_text()));
  });
  fieldRow->pack_start(*field_, Gtk::PACK_EXPAND_WIDGET);

  // Without the menu exportButton_ stays null, so any later use of it has to check.
  if (options_.showExportMenu) {
    exportButton_ =
        makeExportMenuButton("product-search-export", 20, [this](TableExportFormat format) { exportAs(format); });
    exportButton_->set_valign(Gtk::ALIGN_CENTER);
    exportButton_->get_style_context()->add_class("products-search-field-button");
    fieldRow->pack_start(*exportButton_, Gtk::PACK_SHRINK);
  }

  auto* scanButton =
      productSearchFieldButton(IconCodes::qrCodeScanner, "product-search-scan", std::string(l10n->sEscanearCodigoDeBarras()));
  scanButton->signal_clicked().connect([this] { scan(); });
  fieldRow->pack_start(*scanButton, Gtk::PACK_SHRINK);
  auto* clearButton = productSearchFieldButton(IconCodes::close, "product-search-clear", std::string(l10n->commonClearSearch()));
  // The query is cleared directly, then emptying the entry emits changed and sets the query to
  // empty text. GTK emits nothing when the entry is already empty, so in that case the direct
  // clear is the only call.
  clearButton->signal_clicked().connect([this] {
    container_.read(productsSearchQueryProvider(searchKey_).notifier())->clear();
    field_->set_text("");
  });
  fieldRow->pack_start(*clearButton, Gtk::PACK_SHRINK);
  pack_start(*fieldRow, Gtk::PACK_SHRINK);

  body_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, kProductSearchGap);
  body_->set_name("product-search-body");
  result_ = Gtk::make_managed<ProductSearchResult>(
      container_, searchKey_,
      ProductSearchResultOptions{.onTap = options_.onTap,
                                 .onEdit = options_.onEdit,
                                 .onRecipe = options_.onRecipe,
                                 .allowDelete = options_.allowDelete,
                                 .showInactive = options_.showInactive,
                                 .stockChipOnlyWhenLow = options_.stockChipOnlyWhenLow,
                                 .tileTooltip = options_.tileTooltip,
                                 .onCreateProduct = options_.onCreateProduct,
                                 .showPictures = options_.showPictures});
  // Packed at the end, so a navigator packed at the start comes before it in both orientations: to
  // its left or above it.
  body_->pack_end(*result_, Gtk::PACK_EXPAND_WIDGET);
  pack_start(*body_, Gtk::PACK_EXPAND_WIDGET);
  // No width has been allocated yet, so the chip strip comes first; the first allocation asks for
  // the side panel if the body is wide enough.
  layOut(false);
  show_all();
}

// The body of a destructor runs before any member is destroyed, so the liveness has ended by the
// time tasks_ goes. Being declared last, tasks_ is destroyed first, while the exporting_ flag that
// an export points to still exists; keep that order.
ProductsSearch::~ProductsSearch() { WidgetLiveness(*this).end(); }

void ProductsSearch::on_size_allocate(Gtk::Allocation& allocation) {
  // The base call comes first because it gives body_ its new width, which the next line reads.
  Gtk::Box::on_size_allocate(allocation);
  const bool sidePanel = productSearchUsesSidePanel(body_->get_allocated_width());
  if (sidePanel == sidePanel_) return;
  // Not while allocating: the new shape's size joins the next layout.
  Glib::signal_idle().connect_once(whileAlive(*this,
      [this] {
        // Measured again, since more allocations may have passed before the idle callback runs.
        // With the switch at 600, a body that goes from 590 to 610 and back to 590 ends with the
        // shape it has, and the navigator is kept. The same test makes a second queued callback do
        // nothing.
        const bool now = productSearchUsesSidePanel(body_->get_allocated_width());
        if (now != sidePanel_) layOut(now);
      }));
}

// A navigator is built for one shape, so a change of shape discards it and makes another, while
// the result stays in place. The chosen category survives because it is kept under the search key
// and not in the navigator.
void ProductsSearch::layOut(bool sidePanel) {
  // sidePanel_ starts as false and the constructor asks for false, so without laidOut_ the first
  // call would return here and no navigator would be made.
  if (laidOut_ && sidePanel == sidePanel_) return;
  laidOut_ = true;
  sidePanel_ = sidePanel;
  if (navigator_ != nullptr) discardChild(*body_, *navigator_);
  body_->set_orientation(sidePanel ? Gtk::ORIENTATION_HORIZONTAL : Gtk::ORIENTATION_VERTICAL);
  navigator_ = Gtk::make_managed<ProductCategoryNavigator>(container_, searchKey_, !sidePanel, options_.clock);
  if (!sidePanel) navigator_->set_size_request(-1, kProductCategoryChipStripHeight);
  body_->pack_start(*navigator_, Gtk::PACK_SHRINK);
  // The result was packed long before, so the new navigator would otherwise stand second in the
  // list of children.
  body_->reorder_child(*navigator_, 0);
  // The constructor's show_all ran only once, so a navigator made by a later call has to be shown
  // here.
  navigator_->show();
}

void ProductsSearch::scan() { tasks_.spawn(scanIntoSearchField(WidgetLiveness(*this), this, field_)); }

void ProductsSearch::exportAs(TableExportFormat format) {
  // A request made during a running export is dropped, not queued. The flag is set before the
  // coroutine starts, and the coroutine's reset object clears it.
  if (exporting_) return;
  exporting_ = true;
  tasks_.spawn(exportSearchedProducts(WidgetLiveness(*this), this, &exporting_, &container_, searchKey_, options_.showInactive,
                                      format));
}

}  // namespace tarvex
