// SPDX-License-Identifier: MIT
#include "features/reports/report_tab_parts.h"

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <algorithm>

#include "features/common/chart/zoomable_line_chart.h"
#include "features/common/currency/currency_text.h"
#include "features/common/kpi/responsive_kpi_grid.h"
#include "features/common/theme/component_css.h"
#include "features/common/theme/own_colour_css.h"
#include "features/reports/report_chart_legends.h"
#include "presentation/formatting/currency_formatter.h"
#include "presentation/theme/theme_tokens.h"

namespace tarvex {

// Builds the small widgets the report tabs are put together from: rows of figure tiles, line
// charts, a chart stacked on its legend, labels and money texts. The builders return managed
// widgets, so the caller must pack each result into a container, which then owns it. Theme colours
// are looked up at the time of the call and handed on by value.
Gtk::Widget* kpiRow(ProviderContainer& container, std::vector<KpiCard::Options> tiles) {
  auto* grid = Gtk::make_managed<ResponsiveKpiGrid>();
  for (KpiCard::Options& tile : tiles) grid->append(*Gtk::make_managed<KpiCard>(&container, std::move(tile)));
  return grid;
}

Gtk::Widget* reportLineChart(int count, std::function<LineChartData(double, double)> build,
                             const std::optional<std::string>& emptyMessage, int height) {
  // The message gets the height the chart would have had; `count` and `build` go unused on this
  // path.
  if (emptyMessage) return reportChartMessage(*emptyMessage, height);
  // The function is moved in because it can own the rows it draws: dailyLineFigure() captures a
  // shared copy of them in it, so they outlive the call that built the chart.
  auto* chart = Gtk::make_managed<ZoomableLineChart>(count, std::move(build), count, ChartInsets{0, 16, 8, 0});
  // A width of -1 sets no minimum width, so only the height is fixed.
  chart->set_size_request(-1, height);
  return chart;
}

Gtk::Widget* chartOverLegend(Gtk::Widget& chart, const std::vector<ChartLegendEntry>& legend, int spacing,
                             Gtk::Widget* below) {
  auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, spacing);
  body->pack_start(chart, Gtk::PACK_SHRINK);
  body->pack_start(*Gtk::make_managed<ReportChartLegend>(legend), Gtk::PACK_SHRINK);
  if (below != nullptr) body->pack_start(*below, Gtk::PACK_SHRINK);
  return body;
}

ReportChartColours themeChartColours() {
  // Read once, so the six colours and the brightness stored beside them belong to the same theme
  // state.
  const ThemeBrightness brightness = installedBrightness();
  return {.primary = themeColour("primary", brightness),
          .tertiary = themeColour("tertiary", brightness),
          .error = themeColour("error", brightness),
          .outlineVariant = themeColour("outline_variant", brightness),
          .outline = themeColour("outline", brightness),
          .onSurfaceVariant = themeColour("on_surface_variant", brightness),
          .brightness = brightness};
}

Gtk::Label* reportLabel(const std::string& text, const char* cssClass) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->get_style_context()->add_class(cssClass);
  // GTK centres a label's text in its space by default; 0 moves it to the left edge.
  label->set_xalign(0);
  return label;
}

void setTextColour(Gtk::Widget& widget, Argb colour) {
  setOwnColourCss(widget, "* { color: " + cssColour(colour) + "; }");
}

void tintBox(Gtk::Widget& widget, Argb colour, double opacity, int radius, const std::string& padding) {
  // The opacity goes into the background colour alone, so text inside stays fully opaque.
  // `padding` is pasted in as CSS and must carry its units: radius 8 with "4px 8px" ends the rule
  // in "border-radius: 8px; padding: 4px 8px; }".
  setOwnColourCss(widget, "* { background-color: " + cssColour(withOpacity(colour, opacity)) +
                              "; border-radius: " + std::to_string(radius) + "px; padding: " + padding + "; }");
}

Gtk::Widget* reportMoneyText(ProviderContainer& container, double amount, const char* cssClass, float xalign) {
  return Gtk::make_managed<CurrencyText>(
      container, amount, CurrencyText::Options{.prefix = "$", .textClass = std::string(cssClass), .xalign = xalign});
}

}  // namespace tarvex
