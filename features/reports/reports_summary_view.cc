// SPDX-License-Identifier: MIT
#include <gtkmm/label.h>

#include "core/l10n/app_localizations.h"
#include "features/common/icons/icon_glyph.h"
#include "features/reports/report_cards.h"
#include "features/reports/report_icons.h"
#include "features/reports/report_tab_parts.h"
#include "features/reports/reports_figure_views.h"
#include "presentation/formatting/currency_formatter.h"
#include "presentation/reports/report_texts.h"
#include "presentation/reports/reports_provider.h"

namespace tarvex {

// Builds the summary tab: six headline figures, a line telling profit from loss, and a growth
// card. The constructor ties four report providers to the fields that hold their latest values,
// and render fills a column from those fields. render stops early unless sales, profit and
// inventory are ready; growth is outside that gate and goes to its card as it stands.
ReportsSummaryView::ReportsSummaryView(ProviderContainer& container) : ReportFigureTab(container, "reports-summary") {
  follow(salesReportProvider, sales_);
  follow(profitReportProvider, profit_);
  follow(inventoryValuationProvider, inventory_);
  follow(salesGrowthProvider, growth_);
}

void ReportsSummaryView::render(Gtk::Box& column) {
  const auto l10n = currentL10n();
  // The value() calls below rely on this check, so a card fed by another provider needs its status
  // listed here too.
  if (!figuresReady(column, {statusOf(sales_, std::string(l10n->sErrorEnReporteDeVentas())),
                             statusOf(profit_, std::string(l10n->sErrorEnReporteDeGanancias())),
                             statusOf(inventory_, std::string(l10n->sErrorEnValuacionDeInventario()))}))
    return;
  const SalesReport& sales = sales_.value();
  const ProfitReport& profit = profit_.value();
  const double margin = profitMargin(profit);
  // Zero counts as good: breaking even shows the tertiary accent and the profit line, and only an
  // amount below 0 switches to error and loss.
  const bool good = profit.profit >= 0;
  column.pack_start(*Gtk::make_managed<ReportSectionHeader>(reportIcon("dashboard"), std::string(l10n->sResumenGeneral()),
                                                            std::string(l10n->sLosNumerosMasImportantesDeTuNegocioEn())),
                    Gtk::PACK_SHRINK);
  // The profit card takes its accent from the amount and the margin card from the ratio, each
  // compared with 0 on its own.
  column.pack_start(
      *kpiRow(container_,
              {{.title = std::string(l10n->sVentasTotales()), .value = reportMoney(sales.totalSales),
                .icon = reportIcon("point_of_sale"), .color = KpiAccent::primary, .name = "summary-sales"},
               {.title = std::string(l10n->sTransacciones()), .value = std::to_string(sales.salesCount),
                .icon = reportIcon("receipt_long"), .name = "summary-count"},
               {.title = std::string(l10n->sTicketPromedio()), .value = reportMoney(averageTicket(sales)),
                .icon = reportIcon("trending_up"), .name = "summary-ticket"},
               {.title = std::string(l10n->sGanancia()), .value = reportMoney(profit.profit), .icon = reportIcon("savings"),
                .color = good ? KpiAccent::tertiary : KpiAccent::error, .name = "summary-profit"},
               {.title = std::string(l10n->sMargen()), .value = reportPercent(margin), .icon = reportIcon("percent"),
                .color = margin >= 0 ? KpiAccent::tertiary : KpiAccent::error, .name = "summary-margin"},
               {.title = std::string(l10n->sValorInventario()), .value = reportMoney(inventory_.value().totalValue),
                .icon = reportIcon("warehouse"), .color = KpiAccent::tertiary, .name = "summary-inventory"}}),
      Gtk::PACK_SHRINK);
  auto* status = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  status->set_name(good ? "summary-status-profit" : "summary-status-loss");
  status->get_style_context()->add_class(good ? "report-tone-good" : "report-tone-bad");
  status->pack_start(*Gtk::make_managed<IconGlyph>(reportIcon(good ? "check_circle" : "warning_amber"), 20),
                     Gtk::PACK_SHRINK);
  // Only the profit text carries the margin; the loss text takes no figure.
  auto* line = Gtk::make_managed<Gtk::Label>(good ? l10n->sTuNegocioGeneraUtilidad(CurrencyFormatter::formatPercent(margin))
                                                  : std::string(l10n->sTuNegocioOperaConPerdidaRevisaTusCostos()));
  line->set_name("summary-status-text");
  // Wrapping lets a long translated sentence run over several lines instead of widening the
  // column.
  line->set_line_wrap(true);
  line->set_xalign(0);
  status->pack_start(*line, Gtk::PACK_EXPAND_WIDGET);
  column.pack_start(*status, Gtk::PACK_SHRINK);
  // The whole wrapper is passed rather than its value(), since nothing above has checked that
  // growth holds one.
  column.pack_start(*growthCard(growth_), Gtk::PACK_SHRINK);
}

}  // namespace tarvex
