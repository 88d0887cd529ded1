// SPDX-License-Identifier: MIT
#include "features/dashboard/top_products_list.h"

#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "features/common/currency/currency_text.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/clear_children.h"
#include "features/common/layout/placeholders.h"
#include "features/common/theme/component_css.h"
#include "features/dashboard/dashboard_detail_dialogs.h"
#include "features/dashboard/dashboard_table.h"
#include "features/reports/report_icons.h"
#include "presentation/dashboard/dashboard_provider.h"

namespace tarvex {
namespace {

// Keeps a card of today's best sellers in step with their provider. The constructor builds the
// lasting parts, a header and an empty body, and then starts listening. Each notification goes
// through show(), which throws away the old body and count badge and fills in the one state that
// applies: spinner, failure, empty note or table. A click on a product opens its detail dialog.
const ComponentCss topProductsCss("dashboard-top-products", R"(
box.dashboard-top-card { padding: 16px; }
.dashboard-top-icon { color: @primary; }
label.dashboard-top-title { font-family: "Poppins"; font-size: 16px; font-weight: 600; color: @on_surface; }
label.dashboard-top-badge { background-color: @primary_container; color: @on_primary_container; }
label.dashboard-top-quantity { font-weight: 700; color: @on_surface; }
.dashboard-top-revenue label { color: @primary; font-weight: 600; }
)");

// Product, quantity and revenue share the width 3 : 1.2 : 1.5.
const std::vector<int> kTopColumns{10, 4, 5};

}  // namespace

TopProductsList::TopProductsList(ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), container_(container) {
  set_name("dashboard-top-products");
  get_style_context()->add_class("tarvex-card");
  get_style_context()->add_class("dashboard-top-card");
  // On its own the card stays as high as its content instead of stretching; DesktopTablesPanel
  // overrides this when the rates stand beside it.
  set_valign(Gtk::ALIGN_START);
  head_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* icon = Gtk::make_managed<IconGlyph>(reportIcon("trending_up"), 20);
  icon->get_style_context()->add_class("dashboard-top-icon");
  head_->pack_start(*icon, Gtk::PACK_SHRINK);
  head_->pack_start(*dashboardLabel(std::string(currentL10n()->sTopProductosDelDia()), "dashboard-top-title"),
                    Gtk::PACK_EXPAND_WIDGET);
  pack_start(*head_, Gtk::PACK_SHRINK);
  body_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  pack_start(*body_, Gtk::PACK_SHRINK);
  show_all();
  // Listening starts last because show() works on head_ and body_, which must exist before the
  // first notification.
  top_ = container_.listen(
      dashboardTopProductsProvider, [this](const AsyncValue<std::vector<TopProductItem>>& top) { show(top); }, {},
      true);
}

void TopProductsList::show(const AsyncValue<std::vector<TopProductItem>>& top) {
  const auto l10n = currentL10n();
  clearChildren(*body_);
  // The badge sits in the header, which survives from one state to the next, so clearing the body
  // does not remove it. The pointer is reset as well, or the next call would discard the same
  // widget twice.
  if (badge_ != nullptr) {
    discardChild(*head_, *badge_);
    badge_ = nullptr;
  }
  // The order of the tests matters: value() is read only once loading and failure are ruled out,
  // and loading comes before an error.
  if (top.isLoading()) {
    auto* spinner = Gtk::make_managed<Gtk::Spinner>();
    spinner->set_name("dashboard-top-loading");
    spinner->set_size_request(48, 48);
    spinner->set_margin_top(24);
    spinner->set_margin_bottom(24);
    // A GTK spinner stands still until it is started.
    spinner->start();
    body_->pack_start(*spinner, Gtk::PACK_SHRINK);
  } else if (top.hasError()) {
    auto* error = Gtk::make_managed<ErrorState>(top.error(), std::string(l10n->sErrorAlCargarTopProductos()));
    error->set_name("dashboard-top-error");
    body_->pack_start(*error, Gtk::PACK_SHRINK);
  } else if (top.value().empty()) {
    auto* empty = Gtk::make_managed<EmptyState>(
        EmptyState::Options{.icon = reportIcon("trending_up"),
                            .title = std::string(l10n->sSinVentasHoy()),
                            .message = std::string(l10n->sLosProductosMasVendidosApareceranAqui())});
    empty->set_name("dashboard-top-empty");
    body_->pack_start(*empty, Gtk::PACK_SHRINK);
  } else {
    const std::vector<TopProductItem>& rows = top.value();
    // Only the table state has a badge, so badge_ stays null while loading, after a failure and on
    // a day without sales.
    badge_ = dashboardCountBadge(rows.size(), "dashboard-top-badge", "dashboard-top-count");
    head_->pack_end(*badge_, Gtk::PACK_SHRINK);
    auto* table = Gtk::make_managed<DashboardTable>(
        kTopColumns, std::vector<std::string>{std::string(l10n->sProducto()), std::string(l10n->sCantAbreviado()),
                                              std::string(l10n->sIngresos())});
    table->set_name("dashboard-top-table");
    // Rows keep the order the provider delivers; nothing is sorted here.
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const TopProductItem& item = rows[i];
      // Names count from zero by position, so the first row's cell is "dashboard-top-product-0"
      // whichever product leads.
      const std::string index = std::to_string(i);
      // The click handler holds its own copy of the item, since rows refers to a state that
      // belongs to the caller and may be gone by the time of the click.
      auto* product = dashboardItemCell(
          container_, DashboardItemCellOptions{.entity = EntityType::product,
                                               .id = item.productId,
                                               .name = item.name,
                                               .code = item.code,
                                               .onClick =
                                                   [this, item] {
                                                     ProductDetailDialog::show(*this, container_, item.productId,
                                                                               item.name);
                                                   },
                                               .widgetName = "dashboard-top-product-" + index});
      auto* quantity = dashboardLabel(l10n->sQuantityU(item.quantity), "dashboard-top-quantity");
      quantity->set_name("dashboard-top-quantity-" + index);
      auto* revenue = Gtk::make_managed<CurrencyText>(container_, item.revenue, CurrencyText::Options{.prefix = "$"});
      revenue->set_name("dashboard-top-revenue-" + index);
      revenue->get_style_context()->add_class("dashboard-top-revenue");
      // Three cells in the order of the headings and of kTopColumns.
      table->addRow({product, quantity, revenue});
    }
    body_->pack_start(*table, Gtk::PACK_SHRINK);
  }
  // New GTK 3 widgets start hidden, so the header is shown again for its badge and the body for
  // its new content. The card's own visibility is left as it is.
  head_->show_all();
  body_->show_all();
}

}  // namespace tarvex
