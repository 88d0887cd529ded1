// SPDX-License-Identifier: MIT
#include "features/reports/report_tab_parts.h"

#include <gtkmm/box.h>

#include <algorithm>

#include "features/common/chart/zoomable_line_chart.h"
#include "features/common/kpi/responsive_kpi_grid.h"
#include "features/common/theme/component_css.h"
#include "presentation/formatting/currency_formatter.h"
#include "presentation/theme/theme_tokens.h"

namespace tarvex {

Gtk::Widget* kpiRow(ProviderContainer& container, std::vector<KpiCard::Options> tiles) {
  auto* grid = Gtk::make_managed<ResponsiveKpiGrid>();
  for (KpiCard::Options& tile : tiles) grid->append(*Gtk::make_managed<KpiCard>(&container, std::move(tile)));
  return grid;
}

Gtk::Widget* reportLineChart(int count, std::function<LineChartData(double, double)> build,
                             const std::optional<std::string>& emptyMessage, int height) {
  if (emptyMessage) return reportChartMessage(*emptyMessage, height);
  auto* chart = Gtk::make_managed<ZoomableLineChart>(count, std::move(build), count, ChartInsets{0, 16, 8, 0});
  chart->set_size_request(-1, height);
  return chart;
}

Gtk::Widget* rankedBars(const std::vector<std::pair<std::string, double>>& rows, const std::string& emptyMessage) {
  if (rows.empty()) return reportChartMessage(emptyMessage, 120);
  double largest = 0;
  for (const auto& row : rows) largest = std::max(largest, row.second);
  auto* list = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  for (const auto& [label, value] : rows)
    list->pack_start(*Gtk::make_managed<ChartBarRow>(label, largest > 0 ? value / largest : 0.0,
                                                     "$" + CurrencyFormatter::formatPrice(value)),
                     Gtk::PACK_SHRINK);
  return list;
}

ReportChartColours themeChartColours() {
  const ThemeBrightness brightness = installedBrightness();
  return {.primary = themeColour("primary", brightness),
          .tertiary = themeColour("tertiary", brightness),
          .error = themeColour("error", brightness),
          .outlineVariant = themeColour("outline_variant", brightness)};
}

}  // namespace tarvex
