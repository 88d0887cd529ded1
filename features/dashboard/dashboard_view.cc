// SPDX-License-Identifier: MIT
#include "features/dashboard/dashboard_view.h"

#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>
#include <gtkmm/viewport.h>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "features/common/currency/currency_rates_card.h"
#include "features/common/currency/currency_text.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/icons/tarvex_icon.h"
#include "features/common/kit/clear_children.h"
#include "features/common/kit/follow_into.h"
#include "features/common/kpi/kpi_card.h"
#include "features/common/layout/centred_column.h"
#include "features/common/layout/placeholders.h"
#include "features/common/layout/wrap_row.h"
#include "features/common/theme/component_css.h"
#include "features/dashboard/dashboard_table.h"
#include "features/dashboard/desktop_tables_panel.h"
#include "features/dashboard/sales_trend_chart.h"
#include "features/dashboard/stock_alerts_banner.h"
#include "features/dashboard/top_products_list.h"
#include "features/dashboard/welcome_hero_card.h"
#include "features/reports/report_icons.h"
#include "features/shell/navigation/app_navigator.h"
#include "presentation/dashboard/dashboard_display.h"
#include "presentation/dashboard/dashboard_provider.h"
#include "presentation/formatting/currency_formatter.h"
#include "repositories/payment_methods/payment_method_providers.h"

namespace tarvex {
namespace {

// Assembles the dashboard page from three slots in one scrolling column: a welcome card, today's
// figures and the tables. The constructor follows three providers into members, and each change
// queues a render() that reads only those members. The slots are refreshed at different rates:
// today's section is rebuilt on every pass, the welcome card only when the first-run flag flips,
// and the tables only when the layout crosses the wide threshold.
const ComponentCss dashboardCss("dashboard", R"(
box.dashboard-method { border: 1px solid alpha(@outline_variant, 0.8); border-radius: 10px; padding: 8px 12px; }
label.dashboard-method-label { font-weight: 600; color: @on_surface; }
.dashboard-method-amount label { font-size: 12px; color: @on_surface_variant; }
label.dashboard-method-share { color: @primary; font-weight: 700; }
label.dashboard-heading { font-family: "Poppins"; font-size: 15px; font-weight: 700; color: @on_surface; }
)");

Gtk::Widget* loadingIndicator() { return runningSpinner("dashboard-loading", 48, 120); }

}  // namespace

// Widths from kDashboardWideFrom upwards count as wide. The navigate callback may be empty;
// navigate() then looks for the shell's navigator.
DashboardView::DashboardView(ProviderContainer& container, std::function<void(const std::string&)> navigate)
    : SelfRenderingBox(Gtk::ORIENTATION_VERTICAL, 0, [](int width) { return width >= kDashboardWideFrom; }, true),
      container_(container),
      navigate_(std::move(navigate)) {
  set_name("dashboard");
  auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
  // Horizontally automatic: the wide layout's minimum must not hold the
  // window at its width once the user makes it narrow again.
  scroll->set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_ALWAYS);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  column->set_border_width(16);
  welcomeSlot_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  // Keeps the show_all() at the end of the constructor from revealing the empty slot; render()
  // alone decides when it appears.
  welcomeSlot_->set_no_show_all(true);
  todaySlot_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  tablesSlot_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  // The sections keep their heights; the column's spare room stays at its end.
  for (Gtk::Box* slot : {welcomeSlot_, todaySlot_, tablesSlot_}) slot->set_vexpand(false);
  column->pack_start(*welcomeSlot_, Gtk::PACK_SHRINK);
  column->pack_start(*todaySlot_, Gtk::PACK_SHRINK);
  column->pack_start(*tablesSlot_, Gtk::PACK_SHRINK);
  auto* centred = Gtk::make_managed<CentredColumn>(kDashboardMaxWidth);
  centred->add(*column);
  scroll->add(*centred);
  // The column at its natural height, so the rates card's own scroller shows
  // its rows rather than shrinking to its minimum.
  if (auto* viewport = dynamic_cast<Gtk::Viewport*>(scroll->get_child())) viewport->set_vscroll_policy(Gtk::SCROLL_NATURAL);
  pack_start(*scroll, Gtk::PACK_EXPAND_WIDGET);
  // Stores each provider's state in its member and queues a render when it changes. The lambda is
  // generic because the three members hold different types, and the subscriptions are kept in the
  // view because the callbacks capture it.
  const auto follow = [this](const auto& provider, auto& into) {
    subscriptions_ += followInto(container_, provider, into, [this] { queueRender(); });
  };
  follow(dashboardTodayKpisProvider, today_);
  follow(watchPaymentMethodsProvider, methods_);
  follow(dashboardIsFirstRunProvider, firstRun_);
  show_all();
  // Draws the first state directly, after the slots exist and the members are being followed,
  // rather than waiting for a queued pass.
  render();
}

// The destructor's body runs before any member is destroyed, so the liveness ends while the
// subscriptions and slots still exist.
DashboardView::~DashboardView() { WidgetLiveness(*this).end(); }

// A callback given to the constructor takes precedence and the navigator is then not consulted.
// Without either, the call does nothing.
void DashboardView::navigate(const std::string& route) {
  if (navigate_) return navigate_(route);
  // In the shell: its tab for the route (the products tab of the inventory hub).
  if (AppNavigator* navigator = AppNavigator::of(*this)) navigator->navigateTo(route);
}

// Safe to repeat at any time: it compares the current state with what the slots already show and
// rebuilds only what has to change, apart from today's section, which is always built anew.
void DashboardView::render() {
  // A first-run flag still loading or failed counts as a business with sales.
  const bool firstRun = firstRun_.hasValue() && firstRun_.value();
  // The comparison keeps an existing welcome card in place when a render was caused by something
  // else, such as new sales figures.
  if (firstRun != welcomeShown_) {
    welcomeShown_ = firstRun;
    clearChildren(*welcomeSlot_);
    if (firstRun) {
      welcomeSlot_->pack_start(
          *Gtk::make_managed<WelcomeHeroCard>(container_, [this](const std::string& route) { navigate(route); }),
          Gtk::PACK_SHRINK);
      // show_all() on the slot itself would do nothing because of its no-show-all flag, so the
      // children and the slot are shown separately.
      welcomeSlot_->show_all_children();
      welcomeSlot_->show();
    } else {
      welcomeSlot_->hide();  // takes no gap in the column
    }
  }
  clearChildren(*todaySlot_);
  todaySlot_->pack_start(*todaySection(), Gtk::PACK_SHRINK);
  todaySlot_->show_all();
  // The separate flag forces the first build, when tablesWide_ may already equal wide().
  // Afterwards the panels are kept across data changes, and only a switch between the wide and the
  // narrow layout replaces them.
  if (!tablesRendered_ || tablesWide_ != wide()) {
    tablesRendered_ = true;
    tablesWide_ = wide();
    clearChildren(*tablesSlot_);
    tablesSlot_->pack_start(*tables(), Gtk::PACK_SHRINK);
    tablesSlot_->show_all();
  }
}

// Returns either a single spinner or error, or the complete section: the total, the payment
// methods if there are any, and the stock alerts banner.
Gtk::Widget* DashboardView::todaySection() {
  const auto l10n = currentL10n();
  auto* section = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  section->set_name("dashboard-today");
  // Returns true when it has put a spinner or an error into the section, which tells the caller to
  // stop there. False means that the value can be read.
  const auto waiting = [&](const auto& value, std::string_view title) -> bool {
    if (value.isLoading()) {
      section->pack_start(*loadingIndicator(), Gtk::PACK_SHRINK);
      return true;
    }
    if (value.hasError()) {
      auto* error = Gtk::make_managed<ErrorState>(value.error(), std::string(title));
      error->set_name("dashboard-error");
      section->pack_start(*error, Gtk::PACK_SHRINK);
      return true;
    }
    return false;
  };
  // The short circuit shows one state at a time: if both reads are loading there is one spinner,
  // and the payment methods are examined only once today's figures are there. Past this line both
  // value() calls are valid.
  if (waiting(today_, l10n->sErrorAlCargarElPanel()) || waiting(methods_, l10n->sErrorAlCargarMetodosDePago()))
    return section;
  const DashboardKpis& today = today_.value();
  // A business on its first run has no sales to plot, so the card gets no chart. As in render(), a
  // flag that is loading or failed keeps the chart.
  const bool firstRun = firstRun_.hasValue() && firstRun_.value();
  section->pack_start(
      *Gtk::make_managed<KpiCard>(
          &container_,
          KpiCard::Options{.title = std::string(l10n->sTotalVendido()),
                           .value = "$" + CurrencyFormatter::formatPrice(today.totalSales),
                           .icon = reportIcon("point_of_sale"),
                           .chart = firstRun ? nullptr : Gtk::make_managed<SalesTrendChart>(container_),
                           .info = std::string(l10n->sDineroTotalGanadoPorTodasLasVentasRegistradas()),
                           .amount = today.totalSales,
                           .name = "dashboard-total"}),
      Gtk::PACK_SHRINK);
  // With no payment methods the heading is left out too, so it never stands over an empty row.
  if (!methods_.value().empty()) {
    auto* heading = dashboardLabel(std::string(l10n->sMetodosDePago()), "dashboard-heading");
    heading->set_name("dashboard-methods-heading");
    section->pack_start(*heading, Gtk::PACK_SHRINK);
    auto* chips = Gtk::make_managed<WrapRow>(8);
    chips->set_name("dashboard-methods");
    for (const PaymentMethodModel& method : methods_.value()) chips->add(*paymentMethodChip(method, today));
    section->pack_start(*chips, Gtk::PACK_SHRINK);
  }
  section->pack_start(*Gtk::make_managed<StockAlertsBanner>(container_), Gtk::PACK_SHRINK);
  return section;
}

// The method's id makes the names unique: an id of "cash" gives "dashboard-method-cash", with
// "-amount" and "-share" added for the two values.
Gtk::Widget* DashboardView::paymentMethodChip(const PaymentMethodModel& method, const DashboardKpis& today) {
  const PaymentMethodShare share = paymentMethodShare(today, method.id);
  const std::string name = "dashboard-method-" + method.id;
  auto* chip = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
  chip->set_name(name);
  chip->get_style_context()->add_class("dashboard-method");
  // The stored colour is reduced to its low 32 bits before it becomes an Argb, so a negative
  // number keeps its bit pattern: -1 becomes 0xFFFFFFFF.
  auto* icon = Gtk::make_managed<TarvexIcon>(static_cast<int>(method.iconCode), 22,
                                             static_cast<Argb>(static_cast<std::uint32_t>(method.colorValue)));
  icon->set_valign(Gtk::ALIGN_CENTER);
  chip->pack_start(*icon, Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  texts->set_valign(Gtk::ALIGN_CENTER);
  texts->pack_start(*dashboardLabel(method.label, "dashboard-method-label"), Gtk::PACK_SHRINK);
  auto* amount = Gtk::make_managed<CurrencyText>(container_, share.amount, CurrencyText::Options{.showCode = true});
  amount->set_name(name + "-amount");
  amount->get_style_context()->add_class("dashboard-method-amount");
  texts->pack_start(*amount, Gtk::PACK_SHRINK);
  chip->pack_start(*texts, Gtk::PACK_SHRINK);
  auto* percent = dashboardLabel(paymentShareText(share.percent), "dashboard-method-share");
  percent->set_name(name + "-share");
  // The label is cut with an ellipsis by default; a shortened percentage would be misleading, so
  // this one keeps its full width.
  percent->set_ellipsize(Pango::ELLIPSIZE_NONE);
  percent->set_valign(Gtk::ALIGN_CENTER);
  percent->set_margin_start(6);
  chip->pack_start(*percent, Gtk::PACK_SHRINK);
  return chip;
}

// Called only when the layout changes, as each call creates new panels. The narrow layout puts the
// currency rates above the best sellers in one column, while the wide one leaves the arrangement
// to a single panel.
Gtk::Widget* DashboardView::tables() {
  if (wide()) return Gtk::make_managed<DesktopTablesPanel>(container_);
  auto* stacked = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  stacked->set_name("dashboard-narrow-tables");
  stacked->pack_start(*Gtk::make_managed<CurrencyRatesCard>(container_), Gtk::PACK_SHRINK);
  stacked->pack_start(*Gtk::make_managed<TopProductsList>(container_), Gtk::PACK_SHRINK);
  return stacked;
}

}  // namespace tarvex
