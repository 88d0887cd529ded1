// SPDX-License-Identifier: MIT
#pragma once
// Pieces the figure tabs share: a row of figure tiles, the line charts over
// a figure and the ranked bar lists.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/l10n/app_localizations.h"
#include "core/providers/async_value.h"
#include "features/common/kpi/kpi_card.h"
#include "features/reports/report_widgets.h"
#include "presentation/chart/line_chart_data.h"
#include "presentation/reports/report_chart_data.h"

namespace Gtk {
class Label;
class Widget;
}

namespace tarvex {

class ProviderContainer;

Gtk::Widget* kpiRow(ProviderContainer& container, std::vector<KpiCard::Options> tiles);

/// A zoomable line chart of `count` points, or `emptyMessage` when it is given.
Gtk::Widget* reportLineChart(int count, std::function<LineChartData(double, double)> build,
                             const std::optional<std::string>& emptyMessage, int height);

/// The chart colours of the installed theme.
ReportChartColours themeChartColours();

/// A left-aligned label with a CSS class.
Gtk::Label* reportLabel(const std::string& text, const char* cssClass);
/// The widget's text in a colour known only at run time.
void setTextColour(Gtk::Widget& widget, Argb colour);
/// A box tinted with the colour at `opacity`, corners of `radius`.
void tintBox(Gtk::Widget& widget, Argb colour, double opacity, int radius, const std::string& padding);
/// An amount as money ("$" and the price format) in a CSS class.
Gtk::Widget* reportMoneyText(ProviderContainer& container, double amount, const char* cssClass, float xalign = 0);

/// The figure's loading or error look in a box of `height`, else its body.
template <class T, class F>
Gtk::Widget* figureOr(const AsyncValue<T>& figure, const std::string& errorText, int height, F body) {
  if (figure.isLoading()) return reportChartLoading(height);
  if (figure.hasError()) return reportChartMessage(errorText, height);
  return body(figure.value());
}

/// `chart` over its legend, spaced by `spacing`, and `below` under them when given.
Gtk::Widget* chartOverLegend(Gtk::Widget& chart, const std::vector<ChartLegendEntry>& legend, int spacing,
                             Gtk::Widget* below = nullptr);

/// The figure of a day-by-day line chart in a box of `frameHeight`: loading,
/// the error, `emptyMessage(rows, l10n)` when it gives a text, or the chart of
/// `chartHeight` drawn by `chart(rows, minX, maxX, colours, l10n)`, which
/// `frame(chart, rows, colours)` places (with its legend) and returns.
template <class Row, class Empty, class Chart, class Frame>
Gtk::Widget* dailyLineFigure(const AsyncValue<std::vector<Row>>& rows, int frameHeight, int chartHeight,
                             Empty emptyMessage, Chart chart, Frame frame) {
  std::shared_ptr<const AppLocalizations> l10n = currentL10n();
  return figureOr(rows, std::string(l10n->sErrorAlCargarDatos()), frameHeight,
                  [&](const std::vector<Row>& data) -> Gtk::Widget* {
                    if (auto empty = emptyMessage(data, *l10n)) return reportChartMessage(*empty, frameHeight);
                    auto shared = std::make_shared<const std::vector<Row>>(data);
                    const ReportChartColours colours = themeChartColours();
                    Gtk::Widget* line = reportLineChart(
                        static_cast<int>(data.size()),
                        [shared, colours, l10n, chart](double minX, double maxX) {
                          return chart(*shared, minX, maxX, colours, *l10n);
                        },
                        std::nullopt, chartHeight);
                    return frame(*line, data, colours);
                  });
}

}  // namespace tarvex
