// SPDX-License-Identifier: MIT
#include "features/reports/inventory_stock_table.h"

#include <glibmm/main.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <memory>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "features/common/currency/currency_text.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/forms/field_look.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/filters/record_filter_bar.h"
#include "features/common/kit/async_content.h"
#include "features/common/kit/clear_children.h"
#include "features/common/kit/follow_into.h"
#include "features/common/layout/chips.h"
#include "features/common/layout/placeholders.h"
#include "features/common/table/sortable_data_table.h"
#include "features/common/theme/component_css.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/mermas/mermas_filter.h"

namespace tarvex {
namespace {

// Builds the stock panel of the inventory report: a header with an article count, a search field
// and two lists as filters, and a sortable table that can be exported. Control runs in a circle
// through inventoryStockFilterProvider: the controls write to it, showFilter() copies its state
// back into them, and refreshing_ keeps that copy from being written again. The filtered items
// arrive in items_, from which render() picks the loading, error, empty or table face. The filter
// controls are members that outlive the boxes around them, so arrangeFilters() can rebuild those
// boxes when the width changes.
constexpr int kInventoryStockFiltersInOneRow = 800;
constexpr int kInventoryStockPanelRoomy = 600;
constexpr int kInventoryStockKitchenIcon = 0xF149;        // Material "kitchen"
constexpr int kInventoryStockNumberedListIcon = 0xF0A6;   // Material "format_list_numbered"

// The out-of-stock and low-stock colours need both classes on the label: the pair outranks the
// plain text colour that .inventory-stock-cell sets on the same widget.
const ComponentCss inventoryStockTableCss("inventory_stock_table", R"(
box.inventory-stock-panel { background-color: @surface; border: 1px solid alpha(@outline_variant, 0.5);
  border-radius: 12px; padding: 16px; }
.inventory-stock-icon { background-color: alpha(@primary_container, 0.45); border-radius: 8px; padding: 8px; color: @primary; }
.inventory-stock-title { font-family: "Poppins"; font-size: 15px; font-weight: 700; color: @on_surface; }
.inventory-stock-subtitle { font-size: 12px; color: @on_surface_variant; }
.inventory-stock-count { background-color: alpha(@primary, 0.1); border-radius: 12px; padding: 4px 10px;
  font-size: 12px; font-weight: 700; color: @primary; }
.inventory-stock-cell { font-family: "Poppins"; font-size: 13px; color: @on_surface; }
.inventory-stock-quantity { font-weight: 700; }
.inventory-stock-quantity.out-of-stock { color: @error; }
.inventory-stock-quantity.low-stock { color: @tertiary; }
.inventory-stock-value label { font-weight: 600; }
box.tarvex-chip.inventory-stock-badge { padding: 0 6px; }
box.tarvex-chip.inventory-stock-badge label { font-size: 11px; }
)");

// Numbers are set to the right and texts to the left. Long text is cut with an ellipsis on a
// single line, so one article can't make its row taller than the others.
Gtk::Label* inventoryStockTableLabel(const std::string& text, bool numeric) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->get_style_context()->add_class("inventory-stock-cell");
  label->set_xalign(numeric ? 1 : 0);
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  label->set_single_line_mode(true);
  return label;
}

// A chip sits at its natural size, centred in the row.
Gtk::Widget* inventoryStockTableBadge(TarvexChip::Options options, const char* name) {
  auto* chip = Gtk::make_managed<TarvexChip>(std::move(options));
  chip->set_name(name);
  // Compact, so that "Ingrediente" with its icon fits the narrowest column.
  chip->get_style_context()->add_class("inventory-stock-badge");
  auto* cell = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  cell->set_valign(Gtk::ALIGN_CENTER);
  cell->pack_start(*chip, Gtk::PACK_SHRINK);
  return cell;
}

// Whatever isn't a product takes the ingredient look, so a further entity type would need a case
// of its own here.
Gtk::Widget* inventoryStockTypeBadge(const AppLocalizations& l10n, StockEntityType type) {
  const bool product = type == StockEntityType::product;
  return inventoryStockTableBadge({.label = stockEntityTypeLabel(l10n, type),
                    .foreground = product ? "primary" : "tertiary",
                    .background = product ? "primary_container" : "tertiary_container",
                    .backgroundPercent = 45,
                    .icon = product ? IconCodes::inventory : kInventoryStockKitchenIcon},
                   "inventory-stock-type-badge");
}

Gtk::Widget* inventoryStockStatusBadge(const AppLocalizations& l10n, InventoryStockStatus status) {
  TarvexChip::Options options{.label = inventoryStockStatusLabel(l10n, status)};
  // There is no default case: a status added to the enum keeps the chip's own colours until it is
  // listed here.
  switch (status) {
    case InventoryStockStatus::inStock:
    case InventoryStockStatus::lowStock:
      options.foreground = "tertiary";
      options.background = "tertiary_container";
      options.backgroundPercent = 45;
      break;
    case InventoryStockStatus::outOfStock:
      options.foreground = "error";
      options.background = "error_container";
      options.backgroundPercent = 55;
      break;
    case InventoryStockStatus::inactive:
      options.foreground = "on_surface_variant";
      options.background = "surface_container_highest";
      break;
  }
  return inventoryStockTableBadge(std::move(options), "inventory-stock-status-badge");
}

// Takes its colour from the same item.status() as the status badge. In-stock and inactive articles
// get no extra class and stay in the normal text colour.
Gtk::Widget* inventoryStockQuantityCell(const InventoryStockItem& item) {
  auto* label = inventoryStockTableLabel(inventoryQuantityText(item.stock), true);
  label->set_name("inventory-stock-quantity");
  auto style = label->get_style_context();
  style->add_class("inventory-stock-quantity");
  const InventoryStockStatus status = item.status();
  if (status == InventoryStockStatus::outOfStock) style->add_class("out-of-stock");
  if (status == InventoryStockStatus::lowStock) style->add_class("low-stock");
  return label;
}

// The emphasis class goes on the CurrencyText itself, while the style rule reaches the labels
// inside it.
Gtk::Widget* inventoryStockMoneyCell(ProviderContainer& container, double amount, bool emphasised) {
  auto* money = Gtk::make_managed<CurrencyText>(container, amount, CurrencyText::Options{.showCode = true, .xalign = 1});
  if (emphasised) money->get_style_context()->add_class("inventory-stock-value");
  money->set_valign(Gtk::ALIGN_CENTER);
  return money;
}

// A control under its caption.
Gtk::Box* inventoryStockFilterField(const std::string& name, const std::string& caption, Gtk::Widget& control) {
  auto* field = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  field->pack_start(*makeFieldLabel(name, caption), Gtk::PACK_SHRINK);
  // The lists stretch to the search field's height.
  field->pack_start(control, Gtk::PACK_EXPAND_WIDGET);
  return field;
}

}  // namespace

InventoryStockTable::InventoryStockTable(ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), container_(container) {
  set_name("inventory-stock-table");
  get_style_context()->add_class("inventory-stock-panel");
  // Only the height is requested; the width of -1 leaves that to the content. on_size_allocate()
  // later switches the height between 560 and 620.
  set_size_request(-1, 560);
  const auto l10n = currentL10n();
  ProviderContainer* owner = &container_;

  auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  auto* icon = Gtk::make_managed<IconGlyph>(kInventoryStockNumberedListIcon, 20);
  icon->get_style_context()->add_class("inventory-stock-icon");
  icon->set_valign(Gtk::ALIGN_CENTER);
  header->pack_start(*icon, Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  auto* title = Gtk::make_managed<Gtk::Label>(std::string(l10n->sExistenciasActuales()));
  title->get_style_context()->add_class("inventory-stock-title");
  title->set_xalign(0);
  title->set_ellipsize(Pango::ELLIPSIZE_END);
  auto* subtitle = Gtk::make_managed<Gtk::Label>(std::string(l10n->sStockDisponibleMinimoCostoYEstadoPorArticulo()));
  subtitle->get_style_context()->add_class("inventory-stock-subtitle");
  subtitle->set_xalign(0);
  subtitle->set_line_wrap(true);
  texts->pack_start(*title, Gtk::PACK_SHRINK);
  texts->pack_start(*subtitle, Gtk::PACK_SHRINK);
  header->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  // The dash stands in for the count until render() has items, and comes back when they are
  // loading or have failed.
  count_ = Gtk::make_managed<Gtk::Label>("—");
  count_->set_name("inventory-stock-count");
  count_->get_style_context()->add_class("inventory-stock-count");
  count_->set_valign(Gtk::ALIGN_CENTER);
  header->pack_end(*count_, Gtk::PACK_SHRINK);
  pack_start(*header, Gtk::PACK_SHRINK);

  search_.set_name("inventory-stock-search");
  search_.set_placeholder_text(std::string(l10n->sNombreCodigoTipoOEstado()));
  search_.set_icon_from_icon_name("edit-find-symbolic", Gtk::ENTRY_ICON_PRIMARY);
  search_.set_icon_tooltip_text(std::string(l10n->commonClearSearch()), Gtk::ENTRY_ICON_SECONDARY);
  search_.signal_changed().connect([this, owner] {
    const std::string text = search_.get_text();
    // Comes before the refreshing_ check on purpose: the clearing icon must follow the text even
    // when code, not the user, changed it.
    search_.set_icon_from_icon_name(text.empty() ? "" : "edit-clear-symbolic", Gtk::ENTRY_ICON_SECONDARY);
    if (!refreshing_) owner->read(inventoryStockFilterProvider.notifier())->setSearchQuery(text);
  });
  // Emptying the field emits its changed signal, so the handler above passes the empty query on to
  // the provider; no second call is needed here.
  search_.signal_icon_release().connect([this](Gtk::EntryIconPosition position, const GdkEventButton*) {
    if (position == Gtk::ENTRY_ICON_SECONDARY) search_.set_text("");
  });

  type_.set_name("inventory-stock-type");
  type_.set_tooltip_text(std::string(l10n->sTipo()));
  // The enum's number serves as the entry's id, and the handler below turns it back with
  // std::stoi. The order in this list therefore affects only what the user sees, not which filter
  // is chosen.
  for (InventoryStockTypeFilter type :
       {InventoryStockTypeFilter::all, InventoryStockTypeFilter::product, InventoryStockTypeFilter::ingredient})
    type_.append(std::to_string(static_cast<int>(type)), inventoryStockTypeFilterLabel(*l10n, type));
  type_.signal_changed().connect([this, owner] {
    // With nothing selected the id is empty, and std::stoi would throw on it.
    if (refreshing_ || type_.get_active_id().empty()) return;
    owner->read(inventoryStockFilterProvider.notifier())
        ->setType(static_cast<InventoryStockTypeFilter>(std::stoi(type_.get_active_id())));
  });

  status_.set_name("inventory-stock-status");
  status_.set_tooltip_text(std::string(l10n->productStatus()));
  for (InventoryStockStatusFilter status :
       {InventoryStockStatusFilter::all, InventoryStockStatusFilter::inStock, InventoryStockStatusFilter::lowStock,
        InventoryStockStatusFilter::outOfStock, InventoryStockStatusFilter::inactive})
    status_.append(std::to_string(static_cast<int>(status)), inventoryStockStatusFilterLabel(*l10n, status));
  status_.signal_changed().connect([this, owner] {
    if (refreshing_ || status_.get_active_id().empty()) return;
    owner->read(inventoryStockFilterProvider.notifier())
        ->setStatus(static_cast<InventoryStockStatusFilter>(std::stoi(status_.get_active_id())));
  });

  auto* clearContent = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  clearContent->pack_start(*Gtk::make_managed<IconGlyph>(IconCodes::filterListOff, 18), Gtk::PACK_SHRINK);
  clearContent->pack_start(*Gtk::make_managed<Gtk::Label>(std::string(l10n->sLimpiarFiltros())), Gtk::PACK_SHRINK);
  clear_.add(*clearContent);
  clear_.set_relief(Gtk::RELIEF_NONE);
  clear_.set_name("inventory-stock-clear");
  clear_.set_valign(Gtk::ALIGN_END);
  clear_.signal_clicked().connect([this, owner] {
    // Emptying the field would otherwise send an empty query of its own before clearAll(). With
    // the flag raised only the icon changes, and the provider gets one reset for all filters.
    refreshing_ = true;
    search_.set_text("");
    refreshing_ = false;
    owner->read(inventoryStockFilterProvider.notifier())->clearAll();
  });
  // The content has to be shown here by itself, because the button opts out of show_all() below
  // and the call then doesn't reach its children.
  clearContent->show_all();
  // Shown only while a filter is set, whatever the screen's show_all does.
  clear_.set_no_show_all(true);

  filters_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  filters_->set_name("inventory-stock-filters");
  pack_start(*filters_, Gtk::PACK_SHRINK);
  arrangeFilters();

  // This box stays for the panel's lifetime as the content of AsyncContent; render() exchanges the
  // table inside it.
  tableHolder_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  auto* empty = Gtk::make_managed<EmptyState>(
      EmptyState::Options{.icon = IconCodes::inventory,
                          .title = std::string(l10n->sNoHayExistenciasQueMostrar()),
                          .message = std::string(l10n->sAjustaLaBusquedaOLosFiltrosAplicados())});
  content_ = Gtk::make_managed<AsyncContent>(
      *tableHolder_, AsyncContent::Options{.name = "inventory-stock-content",
                                           .errorTitle = std::string(l10n->sErrorAlCargarExistencias()),
                                           .empty = empty});
  content_->set_name("inventory-stock-content");
  pack_start(*content_, Gtk::PACK_EXPAND_WIDGET);
  show_all();

  // The provider may already hold a filter when the panel is built, so the present state is copied
  // into the controls before listening for later ones. It follows show_all(), and decides by
  // itself whether the clear button is visible.
  showFilter(container_.read(inventoryStockFilterProvider));
  subscriptions_ += container_.listen(inventoryStockFilterProvider,
                                      [this](const InventoryStockFilterState& next) { showFilter(next); });
  subscriptions_ += followInto(container_, filteredInventoryStockItemsProvider, items_, [this] { render(); });
}

InventoryStockTable::~InventoryStockTable() {
  // Callbacks that hold this are cut off before the members they use are destroyed; the window,
  // for one, can outlive the panel. The controls are members and not managed widgets, so they are
  // taken out of their boxes while both still exist.
  WidgetLiveness(*this).end();
  focusWatch_.disconnect();
  subscriptions_.cancelAll();
  detachControls();
}

void InventoryStockTable::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  const int width = allocation.get_width();
  const bool wide = width >= kInventoryStockFiltersInOneRow;
  const bool roomy = width >= kInventoryStockPanelRoomy;
  // The work below changes the size request and the children, which leads to another allocation.
  // Returning when neither threshold was crossed keeps that from going round without end.
  if (wide == wide_ && roomy == roomy_) return;
  wide_ = wide;
  roomy_ = roomy;
  // Not while GTK lays this panel out.
  Glib::signal_idle().connect_once(whileAlive(*this, [this] {
    // The two thresholds are independent: at 700 wide the panel is roomy and 560 high, yet its
    // filters are stacked. Both flags are read when the idle call runs, so after several quick
    // changes the last width counts.
    set_size_request(-1, roomy_ ? 560 : 620);
    arrangeFilters();
  }));
}

void InventoryStockTable::on_hierarchy_changed(Gtk::Widget* previousToplevel) {
  Gtk::Box::on_hierarchy_changed(previousToplevel);
  // The panel may have moved to another window, and the old one must no longer report its focus
  // here.
  focusWatch_.disconnect();
  auto* window = dynamic_cast<Gtk::Window*>(get_toplevel());
  if (window == nullptr) return;
  // A focus set to nothing (this panel left the window) keeps the last word.
  focusWatch_ = window->signal_set_focus().connect([this](Gtk::Widget* focus) {
    if (focus != nullptr) searchFocused_ = focus == &search_;
  });
  // The search had the focus when the panel was last in a window, so typing should go on there
  // after a move. The attempt waits for an idle call, when the new window has had a chance to
  // settle.
  if (!searchFocused_) return;
  Glib::signal_idle().connect_once(whileAlive(*this, [this] {
    auto* shownIn = dynamic_cast<Gtk::Window*>(get_toplevel());
    // The focus is taken only if no other widget holds it and the field can be drawn. Text isn't
    // selected, since the next key typed would then replace it.
    if (searchFocused_ && shownIn != nullptr && shownIn->get_focus() == nullptr && search_.get_is_drawable())
      search_.grab_focus_without_selecting();
  }));
}

// Taking a control out of its parent doesn't destroy it, as the member keeps it alive. A control
// without a parent, as on the first arrangement, is skipped.
void InventoryStockTable::detachControls() {
  for (Gtk::Widget* control : std::initializer_list<Gtk::Widget*>{&search_, &type_, &status_, &clear_})
    if (Gtk::Container* parent = control->get_parent()) parent->remove(*control);
}

void InventoryStockTable::arrangeFilters() {
  // The order matters: the controls must be out before the old boxes are cleared, because they are
  // packed again below and a GTK widget can have only one parent.
  detachControls();
  clearChildren(*filters_);
  const auto l10n = currentL10n();
  auto* search = inventoryStockFilterField("inventory-stock-search", std::string(l10n->commonSearch()), search_);
  auto* type = inventoryStockFilterField("inventory-stock-type", std::string(l10n->sTipo()), type_);
  auto* status = inventoryStockFilterField("inventory-stock-status", std::string(l10n->productStatus()), status_);
  if (wide_) {
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* parts = wideFilterGrid();
    // Of eight columns the search spans the first four, and the lists two each.
    parts->attach(*search, 0, 0, 4, 1);
    parts->attach(*type, 4, 0, 2, 1);
    parts->attach(*status, 6, 0, 2, 1);
    line->pack_start(*parts, Gtk::PACK_EXPAND_WIDGET);
    // The button is reused in both arrangements and keeps its last alignment, so each branch has
    // to set it.
    clear_.set_halign(Gtk::ALIGN_FILL);
    line->pack_start(clear_, Gtk::PACK_SHRINK);
    filters_->pack_start(*line, Gtk::PACK_SHRINK);
  } else {
    filters_->pack_start(*search, Gtk::PACK_SHRINK);
    auto* lists = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    lists->set_homogeneous(true);
    lists->pack_start(*type, Gtk::PACK_EXPAND_WIDGET);
    lists->pack_start(*status, Gtk::PACK_EXPAND_WIDGET);
    filters_->pack_start(*lists, Gtk::PACK_SHRINK);
    clear_.set_halign(Gtk::ALIGN_END);
    filters_->pack_start(clear_, Gtk::PACK_SHRINK);
  }
  filters_->show_all();
}

void InventoryStockTable::showFilter(const InventoryStockFilterState& filter) {
  // Setting the controls below emits their changed signals; the flag stops the handlers from
  // writing the same state back to the provider.
  refreshing_ = true;
  // A reset made elsewhere (clear-all) reaches the field.
  if (search_.get_text() != filter.searchQuery) {
    search_.set_text(filter.searchQuery);
    search_.set_position(-1);
  }
  const std::string typeId = std::to_string(static_cast<int>(filter.type));
  if (type_.get_active_id() != typeId) type_.set_active_id(typeId);
  const std::string statusId = std::to_string(static_cast<int>(filter.status));
  if (status_.get_active_id() != statusId) status_.set_active_id(statusId);
  refreshing_ = false;
  clear_.set_visible(activeInventoryStockFilters(filter) > 0);
  // Without a table there is nothing to label: render() reads the filter itself when it builds
  // one.
  if (table_ != nullptr) table_->setExportSubtitle(inventoryStockFilterDescription(*currentL10n(), filter));
}

void InventoryStockTable::render() {
  const auto l10n = currentL10n();
  // A value takes precedence over an error: the error face appears only when there are no items to
  // show.
  if (!items_.hasValue()) {
    table_ = nullptr;
    count_->set_text("—");
    if (items_.hasError()) {
      content_->showError(items_.error());
    } else {
      content_->showLoading();
    }
    return;
  }
  const std::vector<InventoryStockItem>& items = items_.value();
  count_->set_text(l10n->sCantidadDeArticulos(static_cast<std::int64_t>(items.size())));
  if (items.empty()) {
    // Forgetting the pointer doesn't remove the widget, which stays in tableHolder_ until the next
    // build clears it. From here on showFilter() leaves it alone, and the next items get a new
    // table.
    table_ = nullptr;
    content_->showEmpty();
    return;
  }
  const std::string description =
      inventoryStockFilterDescription(*l10n, container_.read(inventoryStockFilterProvider));
  // While items keep coming the same table widget is kept and given new rows. The export subtitle
  // is renewed with them, so an export names the filter in force.
  if (table_ != nullptr) {
    table_->setData(items, inventoryStockColumns(*l10n));
    table_->setExportSubtitle(description);
    content_->showContent();
    return;
  }
  // A table left from before a loading, error or empty face may still be in the holder, and would
  // otherwise stand above the new one.
  clearChildren(*tableHolder_);
  ProviderContainer* owner = &container_;
  // The cell builder runs after this function has returned, so it shares ownership of the
  // localizations instead of referring to the local l10n.
  auto shared = std::shared_ptr<const AppLocalizations>(currentL10n());
  table_ = Gtk::make_managed<SortableDataTable<InventoryStockItem>>(
      items, inventoryStockColumns(*l10n),
      SortableDataTableOptions<InventoryStockItem>{
          .cellBuilder = [owner, shared](const InventoryStockItem& item, std::size_t column) -> Gtk::Widget* {
            // The numbers are positions in the list from inventoryStockColumns(), so a column
            // added or moved there needs the same change here. An unknown position gets an empty
            // box, as the builder has to return a widget.
            switch (column) {
              case 0: return inventoryStockTypeBadge(*shared, item.entityType);
              case 1: return inventoryStockTableLabel(item.code.empty() ? std::string("-") : item.code, false);
              case 2: return inventoryStockTableLabel(item.name, false);
              case 3: return inventoryStockQuantityCell(item);
              case 4: return inventoryStockTableLabel(inventoryQuantityText(item.minStock), true);
              case 5: return inventoryStockTableLabel(item.unitLabel(*shared), false);
              case 6: return inventoryStockMoneyCell(*owner, item.unitCost, false);
              case 7: return inventoryStockMoneyCell(*owner, item.stockValue(), true);
              case 8: return inventoryStockStatusBadge(*shared, item.status());
              default: return Gtk::make_managed<Gtk::Box>();
            }
          },
          .initialSortColumn = 3,
          .initialSortAscending = true,
          .exportTarget = TableExportTarget{&container_, "existencias_inventario", description}});
  table_->set_name("inventory-stock-rows");
  tableHolder_->pack_start(*table_, Gtk::PACK_EXPAND_WIDGET);
  tableHolder_->show_all();
  content_->showContent();
}

}  // namespace tarvex
