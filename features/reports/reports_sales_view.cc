// SPDX-License-Identifier: MIT
#include "core/l10n/app_localizations.h"
#include "features/reports/report_cards.h"
#include "features/reports/report_icons.h"
#include "features/reports/report_tab_parts.h"
#include "features/reports/reports_figure_views.h"
#include "presentation/reports/report_texts.h"
#include "presentation/reports/reports_provider.h"

namespace tarvex {
namespace {

std::string weekdayLabel(int weekday, const AppLocalizations& l10n) {
  switch (weekday) {
    case 1: return std::string(l10n.weekdayMonday());
    case 2: return std::string(l10n.weekdayTuesday());
    case 3: return std::string(l10n.weekdayWednesday());
    case 4: return std::string(l10n.weekdayThursday());
    case 5: return std::string(l10n.weekdayFriday());
    case 6: return std::string(l10n.weekdaySaturday());
    default: return std::string(l10n.weekdaySunday());
  }
}

Gtk::Widget* projectionCard(const AsyncValue<SalesProjection>& projection, int days, std::string_view title,
                            const char* icon, std::string_view description) {
  const auto l10n = currentL10n();
  Gtk::Widget* body = figureOr(projection, std::string(l10n->sErrorAlCargarProyeccion()), 280,
                               [days, &l10n](const SalesProjection& p) -> Gtk::Widget* {
                                 auto points = std::make_shared<const std::vector<ProjectionPoint>>(
                                     projectionChartPoints(p, days));
                                 const ReportChartColours colours = themeChartColours();
                                 return reportLineChart(
                                     static_cast<int>(points->size()),
                                     [points, colours](double minX, double maxX) {
                                       return projectionChart(*points, minX, maxX, colours);
                                     },
                                     projectionEmptyMessage(p, *l10n), 280);
                               });
  return Gtk::make_managed<ReportChartCard>(std::string(title), reportIcon(icon), std::string(description), *body);
}

}  // namespace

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
}

void ReportsSalesView::render(Gtk::Box& column) {
  const auto l10n = currentL10n();
  if (!figuresReady(column, {statusOf(sales_, std::string(l10n->sErrorEnReporteDeVentas()))})) return;
  const std::string errorText(l10n->sErrorAlCargarDatos());
  const auto header = [&](const char* icon, std::string_view title, std::string_view subtitle) {
    column.pack_start(*Gtk::make_managed<ReportSectionHeader>(reportIcon(icon), std::string(title), std::string(subtitle)),
                      Gtk::PACK_SHRINK);
  };
  header("show_chart", l10n->sEvolucionDeLasVentas(), l10n->sComoVarianTusVentasDiaADia());
  auto* trends = Gtk::make_managed<ReportChartGrid>();
  Gtk::Widget* daily = figureOr(trend_, errorText, 200, [&l10n](const std::vector<SalesDayTotal>& rows) {
    auto shared = std::make_shared<const std::vector<SalesDayTotal>>(rows);
    const ReportChartColours colours = themeChartColours();
    return reportLineChart(
        static_cast<int>(rows.size()),
        [shared, colours](double minX, double maxX) { return salesTrendChart(*shared, minX, maxX, colours); },
        salesTrendEmptyMessage(rows, *l10n), 220);
  });
  daily->set_name("reports-sales-daily-chart");
  trends->add(*Gtk::make_managed<ReportChartCard>(std::string(l10n->sVentasDiarias()), reportIcon("show_chart"),
                                                  std::string(l10n->sCadaPuntoRepresentaUnDiaLaLineaTe()), *daily));
  trends->add(*projectionCard(projection_, 1, l10n->sProyeccionProximoDia(), "calendar_today",
                              l10n->sEstimaLasVentasDeMananaBasandoseEnLa()));
  trends->add(*projectionCard(projection_, 7, l10n->sProyeccionProximaSemana(), "date_range",
                              l10n->sEstimaLasVentasDeLosProximos7Dias()));
  trends->add(*projectionCard(projection_, 30, l10n->sProyeccionProximoMes(), "calendar_month",
                              l10n->sEstimaLasVentasDeLosProximos30Dias()));
  column.pack_start(*trends, Gtk::PACK_SHRINK);

  header("payments", l10n->sComoPaganTusClientes(), l10n->sDistribucionDeLasVentasPorMetodoDePago());
  std::vector<KpiCard::Options> methods;
  std::vector<std::pair<std::string, double>> methodRows;
  for (const auto& [method, amount] : sales_.value().byMethod) {
    methods.push_back({.title = method, .value = reportMoney(amount), .icon = reportIcon("payments"),
                       .color = KpiAccent::primary, .amount = amount, .name = "reports-method-" + method});
    methodRows.emplace_back(method, amount);
  }
  if (!methods.empty()) column.pack_start(*kpiRow(container_, std::move(methods)), Gtk::PACK_SHRINK);
  column.pack_start(*Gtk::make_managed<ReportChartCard>(
                        std::string(l10n->sDistribucionPorMetodoDePago()), reportIcon("pie_chart"),
                        std::string(l10n->sMuestraQuePorcentajeDeTusVentasSeCobra()),
                        *rankedBars(methodRows, std::string(l10n->sSinDatosEnElRangoSeleccionado()))),
                    Gtk::PACK_SHRINK);

  header("star", l10n->sProductosMasVendidos(), l10n->sTusProductosEstrellaDelPeriodo());
  Gtk::Widget* top = figureOr(topProducts_, errorText, 160, [&l10n](const std::vector<TopProduct>& rows) {
    std::vector<std::pair<std::string, double>> bars;
    for (const TopProduct& p : rows) bars.emplace_back(p.name + " (" + std::to_string(p.quantity) + ")", p.revenue);
    return rankedBars(bars, std::string(l10n->sSinDatosEnElRangoSeleccionado()));
  });
  column.pack_start(*Gtk::make_managed<ReportChartCard>(std::string(l10n->sTopProductos()), reportIcon("bar_chart"),
                                                        std::string(l10n->sRankingDeLosProductosQueMasVendisteLas()),
                                                        *top),
                    Gtk::PACK_SHRINK);

  header("emoji_events", l10n->sMejoresClientes(), l10n->sTusClientesMasFrecuentesYQueMasCompran());
  column.pack_start(*topCustomersList(topCustomers_), Gtk::PACK_SHRINK);
  column.pack_start(*customerStatsCard(customerStats_), Gtk::PACK_SHRINK);

  header("calendar_today", l10n->sPatronesDeVenta(), l10n->sDescubreCuandoYQuienVendeMas());
  auto* patterns = Gtk::make_managed<ReportChartGrid>();
  Gtk::Widget* weekdays = figureOr(weekdays_, errorText, 160, [&l10n](const std::vector<SalesWeekdayTotal>& rows) {
    std::vector<std::pair<std::string, double>> bars;
    for (const SalesWeekdayTotal& d : rows) bars.emplace_back(weekdayLabel(d.weekday, *l10n), d.total);
    return rankedBars(bars, std::string(l10n->sSinDatosEnElRangoSeleccionado()));
  });
  patterns->add(*Gtk::make_managed<ReportChartCard>(std::string(l10n->sVentasPorDiaDeLaSemana()),
                                                    reportIcon("calendar_today"),
                                                    std::string(l10n->sMuestraQueDiasDeLaSemanaVendesMas()), *weekdays));
  Gtk::Widget* sellers = figureOr(sellers_, std::string(l10n->sErrorAlCargarVentasPorTurno()), 160,
                                  [&l10n](const std::vector<SalesUserTotal>& rows) {
                                    std::vector<std::pair<std::string, double>> bars;
                                    for (const SalesUserTotal& s : rows) bars.emplace_back(s.userName, s.total);
                                    return rankedBars(bars, std::string(l10n->sSinDatosEnElRangoSeleccionado()));
                                  });
  patterns->add(*Gtk::make_managed<ReportChartCard>(std::string(l10n->sVentasPorVendedor()), reportIcon("people"),
                                                    std::string(l10n->sComparaLasVentasDeCadaVendedorEnEl()), *sellers));
  column.pack_start(*patterns, Gtk::PACK_SHRINK);
  column.pack_start(*concentrationCard(concentration_), Gtk::PACK_SHRINK);
}

}  // namespace tarvex
