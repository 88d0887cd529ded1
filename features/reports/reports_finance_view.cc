// SPDX-License-Identifier: MIT
#include "core/l10n/app_localizations.h"
#include "features/reports/report_cards.h"
#include "features/reports/report_charts.h"
#include "features/reports/report_icons.h"
#include "features/reports/report_tab_parts.h"
#include "features/reports/reports_figure_views.h"
#include "presentation/reports/report_texts.h"
#include "presentation/reports/reports_provider.h"

namespace tarvex {

// Fills the finance tab with profit tiles, two trend charts, expenses by category and returns. The
// constructor ties five providers to members, and render() builds the column from what those
// members hold. Only the profit report has to be ready for the tab to be drawn; the other four
// figures are passed on as they are, so one that is still loading does not hold back the rest.
ReportsFinanceView::ReportsFinanceView(ProviderContainer& container) : ReportFigureTab(container, "reports-finance") {
  follow(profitReportProvider, profit_);
  follow(profitTrendProvider, profitTrend_);
  follow(breakEvenDataProvider, breakEven_);
  follow(expensesByCategoryProvider, expenses_);
  follow(returnsSummaryProvider, returns_);
}

void ReportsFinanceView::render(Gtk::Box& column) {
  const auto l10n = currentL10n();
  // Must stay ahead of the value() call below, which needs a loaded report. A status added to this
  // list would become one more figure the whole tab depends on.
  if (!figuresReady(column, {statusOf(profit_, std::string(l10n->sErrorEnReporteDeGanancias()))})) return;
  const ProfitReport& profit = profit_.value();
  // Worked out once, so the margin tile's text and its colour come from the same number.
  const double margin = profitMargin(profit);
  // Packs straight into the column, so the place of each call among the other pack_start() calls
  // sets where the header appears. It captures by reference and is used only within this render().
  const auto header = [&](const char* icon, std::string_view title, std::string_view subtitle) {
    column.pack_start(*Gtk::make_managed<ReportSectionHeader>(reportIcon(icon), std::string(title), std::string(subtitle)),
                      Gtk::PACK_SHRINK);
  };
  header("savings", l10n->sGananciasYCostos(), l10n->sCuantoEntraCuantoSaleYCuantoQueda());
  // Revenue and cost have fixed accents, while profit and margin take theirs from the sign. Zero
  // does not count as a loss: a profit of 0 gets the tertiary accent and -0.01 the error one. The
  // margin tile sets no `.amount`, as its value is a percentage and not money. Designated
  // initialisers have to follow the field order of KpiCard::Options, so a new field goes in at its
  // declared place.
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
  // These two charts share a row where the width allows and stack where it does not. The expenses
  // card further down is packed directly into the column and so takes the full width.
  auto* charts = Gtk::make_managed<ReportChartGrid>();
  charts->add(*Gtk::make_managed<ReportChartCard>(std::string(l10n->sIngresosVsCostosVsGanancia()),
                                                  reportIcon("compare_arrows"),
                                                  std::string(l10n->sComparaTresCosasPorDiaNIngresosVerde()),
                                                  *Gtk::make_managed<ProfitTrendChart>(profitTrend_)));
  charts->add(*Gtk::make_managed<ReportChartCard>(std::string(l10n->sPuntoDeEquilibrio()), reportIcon("balance"),
                                                  std::string(l10n->sElPuntoDeEquilibrioEsCuandoTusVentas()),
                                                  *Gtk::make_managed<BreakEvenChart>(breakEven_)));
  column.pack_start(*charts, Gtk::PACK_SHRINK);
  header("category", l10n->sGastosPorCategoria(), l10n->sEnQueSeVaElDineroDeTu());
  column.pack_start(*Gtk::make_managed<ReportChartCard>(
                        std::string(l10n->sDistribucionDeGastos()), reportIcon("category"),
                        std::string(l10n->sMuestraCuantoGastasteEnCadaCategoriaAlquilerServicios()),
                        *Gtk::make_managed<ExpensesByCategoryChart>(container_, expenses_)),
                    Gtk::PACK_SHRINK);
  header("undo", l10n->sDevoluciones(), l10n->sProductosQueLosClientesDevolvieron());
  // `returns_` is not part of the check at the top, so the card receives the AsyncValue itself
  // rather than a value.
  column.pack_start(*returnsSummaryCard(container_, returns_), Gtk::PACK_SHRINK);
}

}  // namespace tarvex
