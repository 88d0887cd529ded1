// SPDX-License-Identifier: MIT
#include <algorithm>

#include "core/l10n/app_localizations.h"
#include "features/reports/report_cards.h"
#include "features/reports/report_charts.h"
#include "features/reports/report_icons.h"
#include "features/reports/report_tab_parts.h"
#include "features/reports/reports_figure_views.h"
#include "features/common/theme/component_css.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/reports/donut_chart_data.h"
#include "presentation/reports/report_chart_data.h"
#include "presentation/reports/report_texts.h"
#include "presentation/reports/reports_provider.h"
#include "repositories/payment_methods/payment_method_providers.h"

namespace tarvex {
namespace {

// Builds the sales tab from top to bottom: daily trend and projections, payment methods, best
// products, best customers and selling patterns. The constructor ties ten providers to members and
// render() reads them. Only the sales report must be ready before the sections are drawn; the
// other figures go to their charts and cards in their present state. The payment tiles join two
// sources, with amounts from the sales report and labels and icons from the stored payment
// methods.
Gtk::Widget* chartCard(std::string_view title, const char* icon, std::string_view description, Gtk::Widget& chart) {
  return Gtk::make_managed<ReportChartCard>(std::string(title), reportIcon(icon), std::string(description), chart);
}

}  // namespace

// Members are already constructed when this body runs, so follow() can be given them to fill. A
// figure newly used in render() needs its own line here, or its member stays in its initial state.
ReportsSalesView::ReportsSalesView(ProviderContainer& container) : ReportFigureTab(container, "reports-sales") {
  follow(salesReportProvider, sales_);
  follow(salesTrendProvider, trend_);
  follow(salesProjectionProvider, projection_);
  follow(topProductsReportProvider, topProducts_);
  follow(topCustomersReportProvider, topCustomers_);
  follow(customerStatsProvider, customerStats_);
  follow(salesByWeekdayProvider, weekdays_);
  follow(salesByTurnProvider, sellers_);
  follow(salesConcentrationProvider, concentration_);
  follow(watchPaymentMethodsProvider, paymentMethods_);
}

void ReportsSalesView::render(Gtk::Box& column) {
  const auto l10n = currentL10n();
  // The loop over `byMethod` further down calls value() on `sales_` and depends on this check
  // having passed.
  if (!figuresReady(column, {statusOf(sales_, std::string(l10n->sErrorEnReporteDeVentas()))})) return;
  const auto header = [&](const char* icon, std::string_view title, std::string_view subtitle) {
    column.pack_start(*Gtk::make_managed<ReportSectionHeader>(reportIcon(icon), std::string(title), std::string(subtitle)),
                      Gtk::PACK_SHRINK);
  };
  header("show_chart", l10n->sEvolucionDeLasVentas(), l10n->sComoVarianTusVentasDiaADia());
  // Four cards make two full rows at 1024 wide, with the trend beside the next day and the week
  // beside the month; below that width they form one column.
  auto* trends = Gtk::make_managed<ReportChartGrid>();
  trends->add(*chartCard(l10n->sVentasDiarias(), "show_chart", l10n->sCadaPuntoRepresentaUnDiaLaLineaTe(),
                         *Gtk::make_managed<ReportSalesTrendChart>(trend_)));
  // The three projection cards read the same `projection_` and differ only in the number of days,
  // 1, 7 or 30, and in the caption passed with it.
  trends->add(*chartCard(l10n->sProyeccionProximoDia(), "today", l10n->sEstimaLasVentasDeMananaBasandoseEnLa(),
                         *Gtk::make_managed<ProjectionChart>(container_, projection_, 1,
                                                             std::string(l10n->sProximoDia()))));
  trends->add(*chartCard(l10n->sProyeccionProximaSemana(), "date_range", l10n->sEstimaLasVentasDeLosProximos7Dias(),
                         *Gtk::make_managed<ProjectionChart>(container_, projection_, 7,
                                                             std::string(l10n->sProximaSemana()))));
  trends->add(*chartCard(l10n->sProyeccionProximoMes(), "calendar_month", l10n->sEstimaLasVentasDeLosProximos30Dias(),
                         *Gtk::make_managed<ProjectionChart>(container_, projection_, 30,
                                                             std::string(l10n->sProximoMes()))));
  column.pack_start(*trends, Gtk::PACK_SHRINK);

  header("payments", l10n->sComoPaganTusClientes(), l10n->sDistribucionDeLasVentasPorMetodoDePago());
  // The tiles are collected first because kpiRow() takes them all at once, and so that an empty
  // set can be left out altogether.
  std::vector<KpiCard::Options> methods;
  // A method's own label and icon; the stored key and a card icon for one no longer on file.
  const std::vector<PaymentMethodModel> known =
      paymentMethods_.hasValue() ? paymentMethods_.value() : std::vector<PaymentMethodModel>{};
  // Fetched once for the theme in use, so the tiles are coloured from one palette.
  const std::vector<Argb> palette = categoricalPalette(installedBrightness());
  for (const auto& [method, amount] : sales_.value().byMethod) {
    // Matches the key stored with the sales to a method's id. While the methods are still loading
    // `known` is empty, so every lookup ends at end() and each tile uses its fallback.
    const auto found = std::find_if(known.begin(), known.end(), [&](const PaymentMethodModel& m) { return m.id == method; });
    // A key "card" found with the label "Tarjeta" gives a tile titled "Tarjeta" with that method's
    // icon; an unmatched "old" is titled "old" and gets the credit card icon. The widget name is
    // built from the key in both cases, so it stays the same when a label changes or has not
    // loaded.
    methods.push_back({.title = found != known.end() ? found->label : method,
                       .value = reportMoney(amount),
                       .icon = found != known.end() ? static_cast<int>(found->iconCode) : IconCodes::creditCard,
                       .color = KpiAccent::primary,
                       .tint = paymentMethodSliceColour(method, known, palette),  // the donut's slice colour
                       .amount = amount,
                       .name = "reports-method-" + method});
  }
  // A period without payments gets no tile row, though the donut card below is still added.
  // `methods` is moved from here and must not be read afterwards.
  if (!methods.empty()) column.pack_start(*kpiRow(container_, std::move(methods)), Gtk::PACK_SHRINK);
  // The donut gets the same two sources as the tiles, which lets its slices match their labels and
  // colours.
  column.pack_start(*chartCard(l10n->sDistribucionPorMetodoDePago(), "pie_chart",
                               l10n->sMuestraQuePorcentajeDeTusVentasSeCobra(),
                               *Gtk::make_managed<PaymentMethodDonut>(container_, sales_, paymentMethods_)),
                    Gtk::PACK_SHRINK);

  header("star", l10n->sProductosMasVendidos(), l10n->sTusProductosEstrellaDelPeriodo());
  column.pack_start(*chartCard(l10n->sTopProductos(), "bar_chart", l10n->sRankingDeLosProductosQueMasVendisteLas(),
                               *Gtk::make_managed<TopProductsBarChart>(container_, topProducts_)),
                    Gtk::PACK_SHRINK);

  header("emoji_events", l10n->sMejoresClientes(), l10n->sTusClientesMasFrecuentesYQueMasCompran());
  column.pack_start(*topCustomersList(topCustomers_), Gtk::PACK_SHRINK);
  column.pack_start(*customerStatsCard(customerStats_), Gtk::PACK_SHRINK);

  header("calendar_today", l10n->sPatronesDeVenta(), l10n->sDescubreCuandoYQuienVendeMas());
  // A grid of its own keeps these two cards under their header; added to `trends` they would flow
  // in with the projections.
  auto* patterns = Gtk::make_managed<ReportChartGrid>();
  patterns->add(*chartCard(l10n->sVentasPorDiaDeLaSemana(), "calendar_view_week",
                           l10n->sMuestraQueDiasDeLaSemanaVendesMas(), *Gtk::make_managed<WeekdayBarChart>(weekdays_)));
  patterns->add(*chartCard(l10n->sVentasPorVendedor(), "people", l10n->sComparaLasVentasDeCadaVendedorEnEl(),
                           *Gtk::make_managed<SalesByTurnChart>(container_, sellers_)));
  column.pack_start(*patterns, Gtk::PACK_SHRINK);
  // Packed outside the grid, so this card spans the column instead of pairing with a chart.
  column.pack_start(*concentrationCard(concentration_), Gtk::PACK_SHRINK);
}

}  // namespace tarvex
