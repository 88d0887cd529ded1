// SPDX-License-Identifier: MIT
// The daily sales, profit and projection charts.
#include <gtkmm/label.h>

#include <memory>

#include "core/l10n/app_localizations.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/theme/component_css.h"
#include "features/reports/report_charts.h"
#include "features/reports/report_icons.h"
#include "features/reports/report_tab_parts.h"
#include "presentation/reports/report_chart_data.h"

namespace tarvex {
namespace {

// Assembles the line charts of daily sales, profit and projected sales. The first two hand an
// empty-message function, a chart function and a finishing step to dailyLineFigure, while the
// projection runs its own checks inside figureOr and adds a legend and a trend strip. The chart
// functions take a range from minX to maxX, so the drawn data is worked out for the range asked
// for and not fixed in the constructor.
const ComponentCss lineChartsCss("report_line_charts", R"(
.projection-trend-text { font-size: 10px; font-weight: 600; }
.projection-trend-value { font-size: 12px; font-weight: 700; }
)");

// Lays out icon, text and amount in one row. The trend's colour comes with the data, so it is set
// on the widgets here and not in the style sheet above; the amount's pill uses the tertiary chart
// colour instead.
Gtk::Widget* projectionTrendStrip(ProviderContainer& container, const ProjectionTrend& trend,
                                  const ReportChartColours& colours) {
  auto* strip = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  strip->set_name("projection-trend");
  tintBox(*strip, trend.colour, 0.1, 8, "6px 10px");
  auto* icon = Gtk::make_managed<IconGlyph>(reportIcon(trend.icon), 14);
  setTextColour(*icon, trend.colour);
  strip->pack_start(*icon, Gtk::PACK_SHRINK);
  auto* text = reportLabel(trend.text, "projection-trend-text");
  text->set_name("projection-trend-text");
  // With the expanding pack below, the text takes the spare width and is shortened when space runs
  // out, while the pill at the end keeps its size.
  text->set_ellipsize(Pango::ELLIPSIZE_END);
  setTextColour(*text, trend.colour);
  strip->pack_start(*text, Gtk::PACK_EXPAND_WIDGET);
  auto* pill = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  tintBox(*pill, colours.tertiary, 0.15, 10, "2px 8px");
  Gtk::Widget* value = reportMoneyText(container, trend.finalValue, "projection-trend-value");
  value->set_name("projection-trend-value");
  setTextColour(*value, colours.tertiary);
  pill->pack_start(*value, Gtk::PACK_SHRINK);
  strip->pack_end(*pill, Gtk::PACK_SHRINK);
  return strip;
}

}  // namespace

ReportSalesTrendChart::ReportSalesTrendChart(const AsyncValue<std::vector<SalesDayTotal>>& trend)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0) {
  set_name("sales-trend-chart");
  pack_start(*dailyLineFigure(
                 trend, 200, 220, salesTrendEmptyMessage,
                 [](const std::vector<SalesDayTotal>& rows, double minX, double maxX, const ReportChartColours& colours,
                    const AppLocalizations&) { return salesTrendChart(rows, minX, maxX, colours); },
                 [](Gtk::Widget& chart, const auto&, const auto&) -> Gtk::Widget* { return &chart; }),
             Gtk::PACK_SHRINK);
}

ProfitTrendChart::ProfitTrendChart(const AsyncValue<std::vector<ProfitDayTotal>>& trend)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0) {
  set_name("profit-trend-chart");
  // profitTrendChart is passed directly, where the sales chart needs a lambda to drop the
  // localizations argument.
  pack_start(*dailyLineFigure(trend, 260, 220, profitTrendEmptyMessage, profitTrendChart,
                              [](Gtk::Widget& chart, const std::vector<ProfitDayTotal>&,
                                 const ReportChartColours& colours) {
                                return chartOverLegend(chart, profitTrendLegend(colours, *currentL10n()), 8);
                              }),
             Gtk::PACK_SHRINK);
}

// The caption is only stored for the caption accessor and is not drawn here. The horizon goes into
// the widget name, for example projection-chart-7 for 7 days, which keeps charts of different
// horizons apart.
ProjectionChart::ProjectionChart(ProviderContainer& container, const AsyncValue<SalesProjection>& projection,
                                 int horizonDays, std::string caption)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), caption_(std::move(caption)) {
  set_name("projection-chart-" + std::to_string(horizonDays));
  const auto l10n = currentL10n();
  pack_start(
      *figureOr(projection, std::string(l10n->sErrorAlCargarProyeccion()), 280,
                [&](const SalesProjection& p) -> Gtk::Widget* {
                  // The checks run from the whole projection to the points of this horizon. The
                  // order matters: an empty point list gives a bare box before
                  // projectionBodyEmptyMessage is asked about the points.
                  if (auto empty = projectionEmptyMessage(p, *l10n)) return reportChartMessage(*empty, 280);
                  // Shared because the chart callback below may be called after this builder has
                  // returned. Copying the pointer keeps the points alive without copying the
                  // vector.
                  auto points = std::make_shared<const std::vector<ProjectionPoint>>(
                      projectionChartPoints(p, horizonDays));
                  if (points->empty()) return Gtk::make_managed<Gtk::Box>();
                  if (auto empty = projectionBodyEmptyMessage(*points, *l10n)) return reportChartMessage(*empty, 280);
                  const ReportChartColours colours = themeChartColours();
                  std::shared_ptr<const AppLocalizations> names = currentL10n();
                  Gtk::Widget* chart = reportLineChart(
                      static_cast<int>(points->size()),
                      [points, colours, names](double minX, double maxX) {
                        return projectionChart(*points, minX, maxX, colours, *names);
                      },
                      std::nullopt, 200);
                  return chartOverLegend(
                      *chart, projectionLegend(colours, *l10n), 6,
                      projectionTrendStrip(container, projectionTrend(p, *points, colours, *l10n), colours));
                }),
      Gtk::PACK_SHRINK);
}

}  // namespace tarvex
