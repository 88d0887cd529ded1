// SPDX-License-Identifier: MIT
#pragma once
// Pieces the figure tabs share: a row of figure tiles, the line charts over
// a figure and the ranked bar lists.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/providers/async_value.h"
#include "features/common/kpi/kpi_card.h"
#include "features/reports/report_widgets.h"
#include "presentation/chart/line_chart_data.h"
#include "presentation/reports/report_chart_data.h"

namespace Gtk {
class Widget;
}

namespace tarvex {

class ProviderContainer;

Gtk::Widget* kpiRow(ProviderContainer& container, std::vector<KpiCard::Options> tiles);

/// A zoomable line chart of `count` points, or `emptyMessage` when it is given.
Gtk::Widget* reportLineChart(int count, std::function<LineChartData(double, double)> build,
                             const std::optional<std::string>& emptyMessage, int height);

/// Ranked rows (label, value) as bars against the largest value.
Gtk::Widget* rankedBars(const std::vector<std::pair<std::string, double>>& rows, const std::string& emptyMessage);

/// The chart colours of the installed theme.
ReportChartColours themeChartColours();

/// The figure's loading or error look in a box of `height`, else its body.
template <class T, class F>
Gtk::Widget* figureOr(const AsyncValue<T>& figure, const std::string& errorText, int height, F body) {
  if (figure.isLoading()) return reportChartLoading(height);
  if (figure.hasError()) return reportChartMessage(errorText, height);
  return body(figure.value());
}

}  // namespace tarvex
