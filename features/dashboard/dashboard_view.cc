// SPDX-License-Identifier: MIT
#include "features/dashboard/dashboard_view.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/flowbox.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>

#include <algorithm>
#include <set>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "core/values/decimal_digits.h"
#include "data/providers/auth_provider.h"
#include "features/common/chart/zoomable_line_chart.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/icons/tarvex_icon.h"
#include "features/common/kit/clear_children.h"
#include "features/common/kpi/kpi_card.h"
#include "features/common/layout/centred_column.h"
#include "features/common/layout/placeholders.h"
#include "features/common/theme/component_css.h"
#include "features/reports/report_icons.h"
#include "features/reports/report_tab_parts.h"
#include "features/shell/navigation/app_navigator.h"
#include "presentation/dashboard/dashboard_provider.h"
#include "presentation/dashboard/onboarding_progress.h"
#include "presentation/formatting/stock_quantity_format.h"
#include "presentation/reports/report_texts.h"
#include "repositories/payment_methods/payment_method_providers.h"

namespace tarvex {
namespace {

constexpr int kWideFrom = 1024;
constexpr int kContentMaxWidth = 1400;

const ComponentCss dashboardCss("dashboard", R"(
box.dashboard-method { border: 1px solid alpha(@outline_variant, 0.6); border-radius: 10px; padding: 8px 12px; }
.dashboard-method-share { color: @primary; font-weight: 700; }
.dashboard-heading { font-family: "Poppins"; font-size: 15px; font-weight: 700; color: @on_surface; }
box.dashboard-alerts { background-color: alpha(@error_container, 0.3); border: 1px solid alpha(@error, 0.3); border-radius: 12px; padding: 12px; }
.dashboard-alert-text { color: @error; font-weight: 700; }
.dashboard-muted { color: @on_surface_variant; font-size: 12px; }
box.dashboard-welcome { background-image: linear-gradient(135deg, @primary, @tertiary); border-radius: 16px; padding: 20px; }
box.dashboard-welcome label { color: @on_primary; }
box.dashboard-step { background-color: alpha(@surface, 0.92); border-radius: 12px; padding: 12px; }
box.dashboard-step label { color: @on_surface; }
box.dashboard-step-done { border: 2px solid @tertiary; }
box.dashboard-step-current { border: 2px solid @primary; }
)");

Gtk::Label* label(const std::string& text, const char* cssClass = nullptr, bool wrap = false) {
  auto* l = Gtk::make_managed<Gtk::Label>(text);
  if (cssClass) l->get_style_context()->add_class(cssClass);
  l->set_xalign(0);
  if (wrap) {
    l->set_line_wrap(true);
  } else {
    l->set_ellipsize(Pango::ELLIPSIZE_END);
  }
  return l;
}

/// The share with exactly one decimal, halves away from zero.
std::string fixedShare(double share) {
  auto digits = rounded(decimalDigits(share), 1, DecimalRounding::halfAwayFromZero);
  return digits.plain();
}

}  // namespace

DashboardView::DashboardView(ProviderContainer& container, std::function<void(const std::string&)> navigate)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), container_(container), navigate_(std::move(navigate)) {
  set_name("dashboard");
  auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
  // Horizontally automatic: the wide layout's minimum must not hold the
  // window at its width once the user makes it narrow again.
  scroll->set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_ALWAYS);
  column_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  column_->set_border_width(16);
  auto* centred = Gtk::make_managed<CentredColumn>(kContentMaxWidth);
  centred->add(*column_);
  scroll->add(*centred);
  pack_start(*scroll, Gtk::PACK_EXPAND_WIDGET);
  const auto follow = [this](const auto& provider, auto& into) {
    using V = std::decay_t<decltype(into)>;
    subscriptions_ += container_.listen(
        provider,
        [this, &into](const V& value) {
          into = value;
          queueRender();
        },
        {}, true);
  };
  follow(dashboardTodayKpisProvider, today_);
  follow(watchPaymentMethodsProvider, methods_);
  follow(dashboardIsFirstRunProvider, firstRun_);
  follow(dashboardHistoricalSalesProvider, history_);
  follow(dashboardTopProductsProvider, top_);
  follow(dashboardStockAlertsProvider, alerts_);
  follow(dashboardProductsCountProvider, products_);
  subscriptions_ += container_.listen(onboardingProgressProvider, [this](const auto&) { queueRender(); });
  subscriptions_ += container_.listen(authProvider, [this](const auto&) { queueRender(); });
  show_all();
  queueRender();
}

DashboardView::~DashboardView() { WidgetLiveness(*this).end(); }

void DashboardView::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  if (auto* top = get_toplevel(); top != nullptr && top->get_is_toplevel()) windowWidth_ = top->get_allocated_width();
  const bool wide = allocation.get_width() >= kWideFrom;
  if (wide != wide_) {
    wide_ = wide;
    queueRender();
  }
}

void DashboardView::queueRender() {
  if (renderQueued_) return;
  renderQueued_ = true;
  Glib::signal_idle().connect_once(whileAlive(*this, [this] {
    renderQueued_ = false;
    render();
  }));
}

void DashboardView::render() {
  clearChildren(*column_);
  const bool firstRun = firstRun_.hasValue() && firstRun_.value();
  if (firstRun) column_->pack_start(*welcomeCard(), Gtk::PACK_SHRINK);
  column_->pack_start(*todaySection(), Gtk::PACK_SHRINK);
  column_->pack_start(*topProducts(), Gtk::PACK_SHRINK);
  column_->show_all();
}

Gtk::Widget* DashboardView::trendChart() {
  if (!history_.hasValue() || history_.value().empty()) return nullptr;
  auto rows = std::make_shared<std::vector<SalesDayTotal>>();
  for (const SalesByDay& day : history_.value()) rows->push_back({.count = day.count, .date = day.date, .total = day.total});
  double largest = 0;
  for (const auto& row : *rows) largest = std::max(largest, row.total);
  if (largest == 0) return nullptr;
  const ReportChartColours colours = themeChartColours();
  auto* chart = Gtk::make_managed<ZoomableLineChart>(
      static_cast<int>(rows->size()),
      [rows, colours](double minX, double maxX) {
        LineChartData data = salesTrendChart(*rows, minX, maxX, colours);
        data.leftLabels = {};
        data.bottomLabels = {};
        data.horizontalGrid = false;
        return data;
      },
      7);
  chart->set_name("dashboard-trend");
  chart->set_size_request(-1, 100);
  return chart;
}

Gtk::Widget* DashboardView::todaySection() {
  const auto l10n = currentL10n();
  auto* section = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  section->set_name("dashboard-today");
  const auto waiting = [&](const auto& value, std::string_view title) -> bool {
    if (value.isLoading()) {
      auto* spinner = Gtk::make_managed<Gtk::Spinner>();
      spinner->set_name("dashboard-loading");
      spinner->set_size_request(48, 120);
      spinner->start();
      section->pack_start(*spinner, Gtk::PACK_SHRINK);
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
  if (waiting(today_, l10n->sErrorAlCargarElPanel()) || waiting(methods_, l10n->sErrorAlCargarMetodosDePago()))
    return section;
  const DashboardKpis& today = today_.value();
  const bool firstRun = firstRun_.hasValue() && firstRun_.value();
  section->pack_start(*Gtk::make_managed<KpiCard>(
                          &container_, KpiCard::Options{.title = std::string(l10n->sTotalVendido()),
                                                        .value = reportMoney(today.totalSales),
                                                        .icon = reportIcon("point_of_sale"),
                                                        .chart = firstRun ? nullptr : trendChart(),
                                                        .info = std::string(l10n->sDineroTotalGanadoPorTodasLasVentasRegistradas()),
                                                        .amount = today.totalSales,
                                                        .name = "dashboard-total"}),
                      Gtk::PACK_SHRINK);
  if (!methods_.value().empty()) {
    section->pack_start(*label(std::string(l10n->sMetodosDePago()), "dashboard-heading"), Gtk::PACK_SHRINK);
    auto* chips = Gtk::make_managed<Gtk::FlowBox>();
    chips->set_selection_mode(Gtk::SELECTION_NONE);
    chips->set_column_spacing(8);
    chips->set_row_spacing(8);
    for (const PaymentMethodModel& method : methods_.value()) {
      const auto found = today.byMethod.find(method.id);
      const double amount = found == today.byMethod.end() ? 0.0 : found->second;
      const double share = today.totalSales > 0 ? amount / today.totalSales * 100.0 : 0.0;
      auto* chip = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      chip->set_name("dashboard-method-" + method.id);
      chip->get_style_context()->add_class("dashboard-method");
      chip->pack_start(*Gtk::make_managed<TarvexIcon>(static_cast<int>(method.iconCode), 20,
                                                      static_cast<Argb>(method.colorValue)),
                       Gtk::PACK_SHRINK);
      auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
      texts->pack_start(*label(method.label), Gtk::PACK_SHRINK);
      texts->pack_start(*label(reportMoney(amount), "dashboard-muted"), Gtk::PACK_SHRINK);
      chip->pack_start(*texts, Gtk::PACK_SHRINK);
      auto* shareLabel = label(fixedShare(share) + "%", "dashboard-method-share");
      shareLabel->set_name("dashboard-method-share");
      chip->pack_start(*shareLabel, Gtk::PACK_SHRINK);
      chips->add(*chip);
    }
    section->pack_start(*chips, Gtk::PACK_SHRINK);
  }
  if (Gtk::Widget* banner = alertsBanner()) section->pack_start(*banner, Gtk::PACK_SHRINK);
  return section;
}

Gtk::Widget* DashboardView::alertsBanner() {
  if (!alerts_.hasValue() || alerts_.value().empty()) return nullptr;
  const auto l10n = currentL10n();
  const auto& alerts = alerts_.value();
  auto* banner = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  banner->set_name("dashboard-alerts");
  banner->get_style_context()->add_class("dashboard-alerts");
  auto* head = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* icon = Gtk::make_managed<IconGlyph>(reportIcon("warning_amber"), 20);
  icon->get_style_context()->add_class("dashboard-alert-text");
  head->pack_start(*icon, Gtk::PACK_SHRINK);
  head->pack_start(*label(std::string(l10n->sAlertasDeStockBajo()), "dashboard-alert-text"), Gtk::PACK_EXPAND_WIDGET);
  head->pack_end(*label(std::to_string(alerts.size()), "dashboard-alert-text"), Gtk::PACK_SHRINK);
  banner->pack_start(*head, Gtk::PACK_SHRINK);
  const bool table = windowWidth_ >= 600;
  for (const StockAlert& alert : alerts) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    row->set_name("dashboard-alert-" + alert.id);
    row->pack_start(*Gtk::make_managed<IconGlyph>(reportIcon(alert.isIngredient ? "restaurant" : "inventory_2"), 16),
                    Gtk::PACK_SHRINK);
    row->pack_start(*label(alert.name), Gtk::PACK_EXPAND_WIDGET);
    row->pack_start(*label(formatStockQuantity(alert.currentStock) + " / " + formatStockQuantity(alert.minStock),
                           "dashboard-alert-text"),
                    Gtk::PACK_SHRINK);
    if (table)
      row->pack_start(*label(std::string(alert.isIngredient ? l10n->sIngrediente() : l10n->sProducto()), "dashboard-muted"),
                      Gtk::PACK_SHRINK);
    banner->pack_start(*row, Gtk::PACK_SHRINK);
  }
  return banner;
}

Gtk::Widget* DashboardView::topProducts() {
  const auto l10n = currentL10n();
  auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  card->set_name("dashboard-top-products");
  card->get_style_context()->add_class("tarvex-card");
  card->set_border_width(16);
  auto* head = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  head->pack_start(*Gtk::make_managed<IconGlyph>(reportIcon("trending_up"), 20), Gtk::PACK_SHRINK);
  head->pack_start(*label(std::string(l10n->sTopProductosDelDia()), "dashboard-heading"), Gtk::PACK_EXPAND_WIDGET);
  card->pack_start(*head, Gtk::PACK_SHRINK);
  if (top_.isLoading()) {
    auto* spinner = Gtk::make_managed<Gtk::Spinner>();
    spinner->start();
    card->pack_start(*spinner, Gtk::PACK_SHRINK);
  } else if (top_.hasError()) {
    card->pack_start(*Gtk::make_managed<ErrorState>(top_.error(), std::string(l10n->sErrorAlCargarTopProductos())),
                     Gtk::PACK_SHRINK);
  } else if (top_.value().empty()) {
    auto* empty = Gtk::make_managed<EmptyState>(EmptyState::Options{
        .icon = reportIcon("trending_up"), .title = std::string(l10n->sSinVentasHoy()),
        .message = std::string(l10n->sLosProductosMasVendidosApareceranAqui())});
    empty->set_name("dashboard-top-empty");
    card->pack_start(*empty, Gtk::PACK_SHRINK);
  } else {
    head->pack_end(*label(std::to_string(top_.value().size()), "dashboard-method-share"), Gtk::PACK_SHRINK);
    for (const TopProductItem& item : top_.value()) {
      auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
      row->set_name("dashboard-top-row");
      auto* names = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
      names->pack_start(*label(item.name), Gtk::PACK_SHRINK);
      names->pack_start(*label(item.code.empty() ? "-" : item.code, "dashboard-muted"), Gtk::PACK_SHRINK);
      row->pack_start(*names, Gtk::PACK_EXPAND_WIDGET);
      row->pack_start(*label(l10n->sQuantityU(item.quantity)), Gtk::PACK_SHRINK);
      row->pack_start(*label(reportMoney(item.revenue), "dashboard-method-share"), Gtk::PACK_SHRINK);
      card->pack_start(*row, Gtk::PACK_SHRINK);
    }
  }
  return card;
}

Gtk::Widget* DashboardView::welcomeCard() {
  const auto l10n = currentL10n();
  const auto user = container_.read(authProvider);
  const std::set<OnboardingPage> visited = container_.read(onboardingProgressProvider);
  const bool stepDone[3] = {products_.hasValue() && products_.value() > 0,
                            visited.contains(OnboardingPage::currencies) && visited.contains(OnboardingPage::paymentMethods),
                            false};
  const int done = static_cast<int>(stepDone[0]) + static_cast<int>(stepDone[1]);
  const int current = !stepDone[0] ? 0 : (!stepDone[1] ? 1 : 2);
  auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  card->set_name("dashboard-welcome");
  card->get_style_context()->add_class("dashboard-welcome");
  const std::string greeting = user && !user->name.empty() ? l10n->sBienvenidoArg0(user->name)
                                                           : std::string(l10n->sBienvenido());
  auto* title = label(greeting);
  title->set_name("dashboard-welcome-greeting");
  title->get_style_context()->add_class("dashboard-heading");
  card->pack_start(*title, Gtk::PACK_SHRINK);
  card->pack_start(*label(std::string(l10n->sConfiguraTuNegocioParaEmpezarAVender()), nullptr, true), Gtk::PACK_SHRINK);
  auto* progress = label(std::to_string(done) + "/3");
  progress->set_name("dashboard-welcome-progress");
  card->pack_start(*progress, Gtk::PACK_SHRINK);
  auto* steps = Gtk::make_managed<Gtk::Box>(wide_ ? Gtk::ORIENTATION_HORIZONTAL : Gtk::ORIENTATION_VERTICAL, 12);
  steps->set_homogeneous(wide_);
  const struct {
    std::string_view title, description, button;
    const char* route;
  } table[3] = {{l10n->sPasoCrearProductosTitulo(), l10n->sPasoCrearProductosDesc(), l10n->sIrAProductos(), "ProductsRoute"},
                {l10n->sPasoConfigurarPagosTitulo(), l10n->sPasoConfigurarPagosDesc(), l10n->sIrAGestion(),
                 "ManagementRoute"},
                {l10n->sPasoPrimeraVentaTitulo(), l10n->sPasoPrimeraVentaDesc(), l10n->sIrAlPos(), "PosRoute"}};
  for (int i = 0; i < 3; ++i) {
    auto* step = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
    step->set_name("dashboard-step-" + std::to_string(i + 1));
    step->get_style_context()->add_class("dashboard-step");
    if (stepDone[i]) step->get_style_context()->add_class("dashboard-step-done");
    if (i == current) step->get_style_context()->add_class("dashboard-step-current");
    auto* badge = label(stepDone[i] ? "✓" : std::to_string(i + 1));
    badge->set_tooltip_text(std::string(stepDone[i] ? l10n->sPasoCompletado() : l10n->sPasoPendiente()));
    step->pack_start(*badge, Gtk::PACK_SHRINK);
    step->pack_start(*label(std::string(table[i].title), "dashboard-heading", true), Gtk::PACK_SHRINK);
    step->pack_start(*label(std::string(table[i].description), "dashboard-muted", true), Gtk::PACK_SHRINK);
    auto* button = Gtk::make_managed<Gtk::Button>(std::string(table[i].button));
    button->set_name(std::string("dashboard-step-button-") + std::to_string(i + 1));
    if (i == current) button->get_style_context()->add_class("suggested-action");
    const std::string route = table[i].route;
    button->signal_clicked().connect([this, route] {
      if (navigate_) return navigate_(route);
      // In the shell: its tab for the route (the products tab of the inventory hub).
      if (AppNavigator* navigator = AppNavigator::of(*this)) navigator->navigateTo(route);
    });
    step->pack_start(*button, Gtk::PACK_SHRINK);
    steps->pack_start(*step, Gtk::PACK_EXPAND_WIDGET);
  }
  card->pack_start(*steps, Gtk::PACK_SHRINK);
  return card;
}

}  // namespace tarvex
