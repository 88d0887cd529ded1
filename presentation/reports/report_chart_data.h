// SPDX-License-Identifier: MIT
#pragma once
// What the report charts draw, built from the figures: the categorical
// palette and the payment-method colour rule, the text colour on a colour,
// the chart dates, and the scales, label steps and lines of the daily sales,
// profit and projection charts. The x axis is a row's position: days without
// data take no room.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/models/profit_report.h"
#include "data/models/sales_period_totals.h"
#include "presentation/chart/line_chart_data.h"
#include "presentation/theme/argb_colour.h"
#include "presentation/reports/report_view_model.h"
#include "presentation/theme/theme_brightness.h"

namespace tarvex {

class AppLocalizations;

/// Six hues (145, 215, 275, 30, 175, 335 degrees) at the theme's saturation and lightness.
std::vector<Argb> categoricalPalette(ThemeBrightness brightness);
/// Black at 87 % on a light colour (relative luminance above 0.55), else white.
Argb onColorFor(Argb colour);
/// The method's own colour when a method has that id, else a palette colour
/// fixed by the key's text on every run.
struct PaymentMethodColour {
  std::string id;
  Argb colour = 0;
};
Argb paymentMethodColour(const std::string& key, const std::vector<PaymentMethodColour>& methods,
                         const std::vector<Argb>& palette);
/// The local day's month and day as numbers in the locale's order and with
/// its separator ("1/5" in Spanish, "5/1" in English); no year.
std::string formatChartDate(DateTime date, std::string_view localeName);
/// The same in the current language.
std::string formatChartDate(DateTime date);

/// The colours a chart takes from the theme.
struct ReportChartColours {
  Argb primary = 0xFF1565C0;
  Argb tertiary = 0xFF2E7D32;
  Argb error = 0xFFC62828;
  Argb outlineVariant = 0xFFC4C6D0;
  Argb outline = 0xFF74777F;
  Argb onSurfaceVariant = 0xFF44474E;
  ThemeBrightness brightness = ThemeBrightness::light;
};

/// One entry of a chart's legend: a dot, or three short bars when dashed.
struct ChartLegendEntry {
  Argb colour = 0;
  std::string label{};
  bool dashed = false;
  bool operator==(const ChartLegendEntry&) const = default;
};

/// The step of the bottom labels: ceil(n / parts), at least 1.
double bottomLabelStep(std::size_t pointCount, int parts);
/// What every report line chart shares: the visible x range, the money
/// labels on the left at each y interval and both ends, and thin horizontal
/// grid lines only.
LineChartData reportLineChartFrame(double minX, double maxX, double minY, double maxY, double yInterval,
                                   const ReportChartColours& colours);
/// The date of point round(x) every ceil(n / parts) points and at both ends.
ChartAxisLabels reportDateAxis(std::vector<DateTime> dates, int parts);

/// The message shown instead of the daily sales chart, none when it can be drawn.
std::optional<std::string> salesTrendEmptyMessage(const std::vector<SalesDayTotal>& rows, const AppLocalizations& l10n);
LineChartData salesTrendChart(const std::vector<SalesDayTotal>& rows, double minX, double maxX,
                              const ReportChartColours& colours);

std::optional<std::string> profitTrendEmptyMessage(const std::vector<ProfitDayTotal>& rows,
                                                   const AppLocalizations& l10n);
/// Revenue, cost and profit, from -1.1 to 1.15 times the largest absolute value.
LineChartData profitTrendChart(const std::vector<ProfitDayTotal>& rows, double minX, double maxX,
                               const ReportChartColours& colours, const AppLocalizations& l10n);
/// Revenue, cost and profit.
std::vector<ChartLegendEntry> profitTrendLegend(const ReportChartColours& colours, const AppLocalizations& l10n);

/// The observed days of the projection followed by `horizonDays` projected ones.
std::vector<ProjectionPoint> projectionChartPoints(const SalesProjection& projection, int horizonDays);
std::optional<std::string> projectionEmptyMessage(const SalesProjection& projection, const AppLocalizations& l10n);
/// "No hay datos para proyectar" when nothing in the points is above 0.
std::optional<std::string> projectionBodyEmptyMessage(const std::vector<ProjectionPoint>& points,
                                                      const AppLocalizations& l10n);
/// The actual sales (straight, filled), the projection (dashed, curved) and
/// a dashed marker at the last day with sales.
LineChartData projectionChart(const std::vector<ProjectionPoint>& points, double minX, double maxX,
                              const ReportChartColours& colours, const AppLocalizations& l10n);
/// Actual sales, then the projection (dashed).
std::vector<ChartLegendEntry> projectionLegend(const ReportChartColours& colours, const AppLocalizations& l10n);

/// The strip under a projection: the trend by the slope's sign with the fit's
/// R² in two decimals, and the last projected value.
struct ProjectionTrend {
  std::string text{};
  std::string icon{};  ///< trending_up, trending_down or trending_flat
  Argb colour = 0;
  double finalValue = 0.0;
  bool operator==(const ProjectionTrend&) const = default;
};
ProjectionTrend projectionTrend(const SalesProjection& projection, const std::vector<ProjectionPoint>& points,
                                const ReportChartColours& colours, const AppLocalizations& l10n);

}  // namespace tarvex
