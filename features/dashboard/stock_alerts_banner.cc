// SPDX-License-Identifier: MIT
#include "features/dashboard/stock_alerts_banner.h"

#include <glibmm/main.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/clear_children.h"
#include "features/common/kit/follow_into.h"
#include "features/common/theme/component_css.h"
#include "features/dashboard/dashboard_detail_dialogs.h"
#include "features/dashboard/dashboard_table.h"
#include "features/reports/report_icons.h"
#include "presentation/dashboard/dashboard_display.h"
#include "presentation/dashboard/dashboard_provider.h"
#include "presentation/formatting/stock_quantity_format.h"
#include "presentation/icons/icon_codes.h"

namespace tarvex {
namespace {

// Lists the stock alerts in a tinted box that hides itself when there is nothing to list. The
// provider's state lands in alerts_ and leads to render(), which rebuilds everything from alerts_
// and table_. The allocation handler watches the window's width and, when the layout has to
// change, flips table_ and puts the rebuild off until GTK is idle. Both layouts send a click
// through open(), which picks the dialog by the kind of item.
const ComponentCss stockAlertsCss("dashboard-stock-alerts", R"(
box.dashboard-alerts { background-color: alpha(@error_container, 0.3); border: 1px solid alpha(@error, 0.3);
  border-radius: 12px; padding: 12px 16px; }
.dashboard-alerts-error { color: @error; }
label.dashboard-alerts-title { font-family: "Poppins"; font-size: 15px; font-weight: 700; color: @error; }
label.dashboard-alerts-badge { background-color: @error; color: @on_error; }
label.dashboard-alerts-stock { color: @error; font-weight: 700; }
label.dashboard-alerts-plain { color: @on_surface; }
box.dashboard-alert-tile { padding: 6px 0; }
)");

// Item, current, minimum and kind share the width 3 : 1.5 : 1.5 : 1.5.
const std::vector<int> kAlertColumns{2, 1, 1, 1};

}  // namespace

StockAlertsBanner::StockAlertsBanner(ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8), container_(container) {
  set_name("dashboard-alerts");
  get_style_context()->add_class("dashboard-alerts");
  // render() alone decides whether the banner is visible; without this flag a show_all() on a
  // parent would bring up an empty tinted box.
  set_no_show_all(true);
  // watch_ is declared after alerts_, so at destruction it goes first and the state it fills
  // outlives it.
  watch_ = followInto(container_, dashboardStockAlertsProvider, alerts_, [this] { render(); });
}

void StockAlertsBanner::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  // The window's width decides, not the banner's own, so side panels or margins around the banner
  // do not change the layout.
  Gtk::Widget* top = get_toplevel();
  // get_toplevel() returns the topmost ancestor even when that is no window, as in a tree not yet
  // attached; such a width would say nothing about the layout.
  if (top == nullptr || !top->get_is_toplevel()) return;
  const bool table = top->get_allocated_width() >= kStockAlertsTableFrom;
  // A rebuild causes another allocation, so going on without a change would rebuild without end.
  if (table == table_) return;
  // Set before the idle call runs, so further allocations at the same layout queue no second
  // rebuild, and the queued one reads the latest value.
  table_ = table;
  // A new layout inside this allocation: after it.
  Glib::signal_idle().connect_once(whileAlive(*this, [this] { render(); }));
}

void StockAlertsBanner::render() {
  clearChildren(*this);
  // Loading, failed and empty all end here: the children are already cleared, and a hidden banner
  // takes no room in its parent.
  if (!alerts_.hasValue() || alerts_.value().empty()) {
    hide();
    return;
  }
  const auto& alerts = alerts_.value();
  auto* head = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* icon = Gtk::make_managed<IconGlyph>(reportIcon("warning_amber"), 20);
  icon->get_style_context()->add_class("dashboard-alerts-error");
  head->pack_start(*icon, Gtk::PACK_SHRINK);
  head->pack_start(*dashboardLabel(std::string(currentL10n()->sAlertasDeStockBajo()), "dashboard-alerts-title"),
                   Gtk::PACK_EXPAND_WIDGET);
  head->pack_end(*dashboardCountBadge(alerts.size(), "dashboard-alerts-badge", "dashboard-alerts-count"),
                 Gtk::PACK_SHRINK);
  pack_start(*head, Gtk::PACK_SHRINK);
  // table_ starts true, so a narrow window gets the table at first and changes to tiles after the
  // first allocation.
  pack_start(*(table_ ? tableOf(alerts) : tilesOf(alerts)), Gtk::PACK_SHRINK);
  // show_all() would do nothing on a widget with the no-show-all flag, so the children and the
  // banner are shown separately.
  show_all_children();
  show();
}

void StockAlertsBanner::open(const StockAlert& alert) {
  // Products and ingredients have separate dialogs, so the id has to go to the one that matches
  // its kind.
  if (alert.isIngredient)
    IngredientDetailDialog::show(*this, container_, alert.id, alert.name);
  else
    ProductDetailDialog::show(*this, container_, alert.id, alert.name);
}

Gtk::Widget* StockAlertsBanner::tableOf(const std::vector<StockAlert>& alerts) {
  const auto l10n = currentL10n();
  auto* table = Gtk::make_managed<DashboardTable>(
      kAlertColumns, std::vector<std::string>{std::string(l10n->sProducto()), std::string(l10n->sStockActual()),
                                              std::string(l10n->sMinimo()), std::string(l10n->sTipo())});
  table->set_name("dashboard-alerts-table");
  for (const StockAlert& alert : alerts) {
    // The name comes from the alert's id, not its position, and the tiles use the same one;
    // render() clears first, so the two layouts never stand together.
    const std::string name = "dashboard-alert-" + alert.id;
    // The click handler captures the alert by value, because the reference points into alerts_,
    // which the next update replaces.
    auto* item = dashboardItemCell(
        container_, DashboardItemCellOptions{.entity = alert.isIngredient ? EntityType::ingredient : EntityType::product,
                                             .id = alert.id,
                                             .name = alert.name,
                                             .code = alert.code,
                                             .onClick = [this, alert] { open(alert); },
                                             .widgetName = name});
    auto* stock = dashboardLabel(formatStockQuantity(alert.currentStock), "dashboard-alerts-stock");
    stock->set_name(name + "-stock");
    auto* minimum = dashboardLabel(formatStockQuantity(alert.minStock), "dashboard-alerts-plain");
    minimum->set_name(name + "-min");
    auto* kind =
        dashboardLabel(std::string(alert.isIngredient ? l10n->sIngrediente() : l10n->sProducto()), "dashboard-alerts-plain");
    kind->set_name(name + "-kind");
    // The cells must keep the order of the headings and of kAlertColumns: item, current stock,
    // minimum, kind.
    table->addRow({item, stock, minimum, kind});
  }
  return table;
}

Gtk::Widget* StockAlertsBanner::tilesOf(const std::vector<StockAlert>& alerts) {
  auto* tiles = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  tiles->set_name("dashboard-alerts-tiles");
  for (const StockAlert& alert : alerts) {
    const std::string name = "dashboard-alert-" + alert.id;
    // A plain Gtk::Box has no window to receive button events, so the event box around the line
    // catches the click anywhere on the tile.
    auto* tile = Gtk::make_managed<Gtk::EventBox>();
    tile->set_name(name);
    tile->add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
    tile->signal_button_release_event().connect([this, alert](GdkEventButton* event) {
      // Other buttons return false and travel on to the parents; the primary one opens the details
      // and stops there.
      if (event->button != 1) return false;
      open(alert);
      return true;
    });
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    line->get_style_context()->add_class("dashboard-alert-tile");
    auto* icon = Gtk::make_managed<IconGlyph>(alert.isIngredient ? IconCodes::restaurant : IconCodes::inventory, 18);
    icon->get_style_context()->add_class("dashboard-alerts-error");
    line->pack_start(*icon, Gtk::PACK_SHRINK);
    auto* title = dashboardLabel(alert.name, "dashboard-alerts-plain");
    title->set_name(name + "-name");
    line->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
    // One label carries both figures, current stock first and the minimum after the slash, in
    // place of the table's two columns.
    auto* stock = dashboardLabel(
        formatStockQuantity(alert.currentStock) + " / " + formatStockQuantity(alert.minStock), "dashboard-alerts-stock");
    stock->set_name(name + "-stock");
    // Without an ellipsis the label asks for the width of its full text, so the figures are not
    // cut short when the tile is narrow.
    stock->set_ellipsize(Pango::ELLIPSIZE_NONE);
    line->pack_end(*stock, Gtk::PACK_SHRINK);
    tile->add(*line);
    tiles->pack_start(*tile, Gtk::PACK_SHRINK);
  }
  return tiles;
}

}  // namespace tarvex
