// SPDX-License-Identifier: MIT
#include "core/l10n/app_localizations.h"
#include "features/reports/report_cards.h"
#include "features/reports/report_icons.h"
#include "features/reports/report_tab_parts.h"
#include "features/reports/reports_figure_views.h"
#include "presentation/reports/report_texts.h"
#include "presentation/reports/reports_provider.h"

namespace tarvex {

ReportsFinanceView::ReportsFinanceView(ProviderContainer& container) : ReportFigureTab(container, "reports-finance") {
  follow(profitReportProvider, profit_);
  follow(profitTrendProvider, profitTrend_);
  follow(breakEvenDataProvider, breakEven_);
  follow(expensesByCategoryProvider, expenses_);
  follow(returnsSummaryProvider, returns_);
}

void ReportsFinanceView::render(Gtk::Box& column) {
  const auto l10n = currentL10n();
  if (!figuresReady(column, {statusOf(profit_, std::string(l10n->sErrorEnReporteDeGanancias()))})) return;
  const ProfitReport& profit = profit_.value();
  const double margin = profitMargin(profit);
  const std::string errorText(l10n->sErrorAlCargarDatos());
  const auto header = [&](const char* icon, std::string_view title, std::string_view subtitle) {
    column.pack_start(*Gtk::make_managed<ReportSectionHeader>(reportIcon(icon), std::string(title), std::string(subtitle)),
                      Gtk::PACK_SHRINK);
  };
  header("savings", l10n->sGananciasYCostos(), l10n->sCuantoEntraCuantoSaleYCuantoQueda());
  column.pack_start(
      *kpiRow(container_,
              {{.title = std::string(l10n->sIngresos()), .value = reportMoney(profit.revenue),
                .icon = reportIcon("attach_money"), .color = KpiAccent::tertiary, .amount = profit.revenue,
                .name = "finance-revenue"},
               {.title = std::string(l10n->sCostos()), .value = reportMoney(profit.cost), .icon = reportIcon("money_off"),
                .color = KpiAccent::error, .amount = profit.cost, .name = "finance-cost"},
               {.title = std::string(l10n->sGanancia()), .value = reportMoney(profit.profit), .icon = reportIcon("savings"),
                .color = profit.profit >= 0 ? KpiAccent::tertiary : KpiAccent::error, .amount = profit.profit,
                .name = "finance-profit"},
               {.title = std::string(l10n->sMargen()), .value = reportPercent(margin), .icon = reportIcon("percent"),
                .color = margin >= 0 ? KpiAccent::tertiary : KpiAccent::error, .name = "finance-margin"}}),
      Gtk::PACK_SHRINK);
  auto* charts = Gtk::make_managed<ReportChartGrid>();
  Gtk::Widget* trend = figureOr(profitTrend_, errorText, 260, [&l10n](const std::vector<ProfitDayTotal>& rows) {
    auto shared = std::make_shared<const std::vector<ProfitDayTotal>>(rows);
    const ReportChartColours colours = themeChartColours();
    return reportLineChart(
        static_cast<int>(rows.size()),
        [shared, colours](double minX, double maxX) { return profitTrendChart(*shared, minX, maxX, colours); },
        profitTrendEmptyMessage(rows, *l10n), 260);
  });
  charts->add(*Gtk::make_managed<ReportChartCard>(std::string(l10n->sIngresosVsCostosVsGanancia()),
                                                  reportIcon("show_chart"),
                                                  std::string(l10n->sComparaTresCosasPorDiaNIngresosVerde()), *trend));
  Gtk::Widget* breakEven = figureOr(breakEven_, errorText, 260, [&l10n](const std::vector<BreakEvenRow>& rows) {
    std::vector<std::pair<std::string, double>> bars;
    for (const BreakEvenRow& r : rows) bars.emplace_back(formatChartDate(r.date), r.revenue - r.totalCost);
    return rankedBars(bars, std::string(l10n->sSinDatosEnElRangoSeleccionado()));
  });
  charts->add(*Gtk::make_managed<ReportChartCard>(std::string(l10n->sPuntoDeEquilibrio()), reportIcon("balance"),
                                                  std::string(l10n->sElPuntoDeEquilibrioEsCuandoTusVentas()),
                                                  *breakEven));
  column.pack_start(*charts, Gtk::PACK_SHRINK);
  header("category", l10n->sGastosPorCategoria(), l10n->sEnQueSeVaElDineroDeTu());
  Gtk::Widget* expenses = figureOr(expenses_, errorText, 160, [&l10n](const std::vector<ExpenseCategoryTotal>& rows) {
    std::vector<std::pair<std::string, double>> bars;
    for (const ExpenseCategoryTotal& e : rows) bars.emplace_back(e.category, e.total);
    return rankedBars(bars, std::string(l10n->sSinDatosEnElRangoSeleccionado()));
  });
  column.pack_start(*Gtk::make_managed<ReportChartCard>(
                        std::string(l10n->sDistribucionDeGastos()), reportIcon("category"),
                        std::string(l10n->sMuestraCuantoGastasteEnCadaCategoriaAlquilerServicios()), *expenses),
                    Gtk::PACK_SHRINK);
  header("undo", l10n->sDevoluciones(), l10n->sProductosQueLosClientesDevolvieron());
  column.pack_start(*returnsSummaryCard(returns_), Gtk::PACK_SHRINK);
}

}  // namespace tarvex
