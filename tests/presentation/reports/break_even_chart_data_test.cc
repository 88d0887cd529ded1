// SPDX-License-Identifier: MIT
// The break-even chart's lines, reference line, empty messages and status,
// and the projection's trend strip.
#include "presentation/reports/break_even_chart_data.h"

#include <gtest/gtest.h>

#include "core/l10n/app_localizations.h"
#include "presentation/reports/sales_projection.h"
#include "repositories/language/language_providers.h"
#include "support/local_time.h"

namespace tarvex {
namespace {

using testing::localTime;

// Days with the given revenue and total cost; the fixed cost is a fifth of the cost.
std::vector<BreakEvenRow> days(const std::vector<std::pair<double, double>>& revenueAndCost) {
  std::vector<BreakEvenRow> rows;
  // Rows get consecutive dates from 1 May 2024 in the order of the pairs.
  int day = 1;
  for (const auto& [revenue, cost] : revenueAndCost)
    rows.push_back({.date = localTime(2024, 5, day++), .revenue = revenue, .variableCost = cost * 0.8,
                    .fixedCost = cost * 0.2, .totalCost = cost, .profit = revenue - cost});
  return rows;
}

TEST(BreakEvenChart, StatusByTheAverageRevenueAgainstTheAverageCost) {
  const auto es = l10nForLanguage(AppLanguage::es);
  // rows holds pairs of revenue and total cost, as days takes them.
  struct Case {
    std::vector<std::pair<double, double>> rows;
    bool above;
    double margin;
    const char* text;
  };
  // The margin is the gap between the averages as a share of average revenue. First case: revenue
  // 100, cost 80, so 20 / 100 = 20%. Second: 80 against 100 gives -20 / 80 = -25%. Equal averages
  // count as above. With no revenue the margin is 0, as there is nothing to divide by, and the
  // status is below.
  for (const Case& c : {Case{{{150, 100}, {50, 60}}, true, 20, "Sobre el punto de equilibrio (20% margen)"},
                        Case{{{60, 150}, {100, 50}}, false, -25, "Bajo el punto de equilibrio (-25% déficit)"},
                        Case{{{90, 90}, {10, 10}}, true, 0, "Sobre el punto de equilibrio (0% margen)"},
                        Case{{{0, 30}, {0, 10}}, false, 0, "Bajo el punto de equilibrio (0% déficit)"}}) {
    const BreakEvenStatus status = breakEvenStatus(days(c.rows), *es);
    EXPECT_EQ(status.above, c.above) << c.text;
    EXPECT_DOUBLE_EQ(status.margin, c.margin) << c.text;
    EXPECT_EQ(status.text, c.text);
  }
}

TEST(BreakEvenChart, EmptyMessages) {
  const auto es = l10nForLanguage(AppLanguage::es);
  // The cases differ: no rows at all, rows that are all zero, and a single day with figures.
  EXPECT_EQ(breakEvenEmptyMessage({}, *es), "Sin datos suficientes");
  EXPECT_EQ(breakEvenEmptyMessage(days({{0, 0}, {0, 0}}), *es), "No hay datos");
  EXPECT_EQ(breakEvenEmptyMessage(days({{10, 5}}), *es), "Se necesitan al menos 2 días de datos");
  // A day of zeros counts towards the two days needed, as long as another has figures. No message
  // means that the chart is drawn.
  EXPECT_EQ(breakEvenEmptyMessage(days({{10, 5}, {0, 0}}), *es), std::nullopt);
}

TEST(BreakEvenChart, LinesScaleAndTheAverageFixedCost) {
  const auto es = l10nForLanguage(AppLanguage::es);
  // days gives fixed costs of 20, 0 and 60 here, a fifth of each cost; the next line raises the
  // first.
  auto rows = days({{400, 100}, {0, 0}, {200, 300}});
  rows[0].fixedCost = 60;  // 60, 0 and 60: an average of 40 over the three days
  for (ThemeBrightness brightness : {ThemeBrightness::light, ThemeBrightness::dark}) {
    const ReportChartColours colours{.brightness = brightness};
    // The fixed cost colour depends on the brightness, and the line, its label and the legend must
    // share it.
    const Argb amber = brightness == ThemeBrightness::dark ? 0xFFFCD34D : 0xFFB45309;
    const LineChartData chart = breakEvenChartData(rows, 0, 2, colours, *es);
    // The largest value is the revenue of 400, and the axis ends 15% above it: 400 × 1.15 = 460.
    EXPECT_DOUBLE_EQ(chart.maxY, 460);
    EXPECT_DOUBLE_EQ(chart.minY, 0);
    EXPECT_DOUBLE_EQ(chart.leftLabels.interval, 100);
    ASSERT_EQ(chart.lines.size(), 3u);
    EXPECT_EQ(chart.lines[0].colour, colours.tertiary);
    EXPECT_EQ(chart.lines[1].colour, colours.error);
    EXPECT_EQ(chart.lines[2].colour, amber);
    EXPECT_EQ(chart.lines[2].dash, (std::vector<double>{4, 4}));
    ASSERT_EQ(chart.horizontalLines.size(), 1u);
    EXPECT_DOUBLE_EQ(chart.horizontalLines[0].value, 40);
    EXPECT_EQ(chart.horizontalLines[0].label, "Costos Fijos");
    EXPECT_EQ(chart.horizontalLines[0].labelColour, amber);
    EXPECT_EQ(breakEvenLegend(colours, *es)[2], (ChartLegendEntry{amber, "Costos Fijos"}));
    EXPECT_EQ(chart.tooltip(1, 2), "Costos Totales\n$300.00");
  }
}

// The sign of the slope alone decides here between flat, falling and rising: even 0.1 points up.
TEST(ProjectionTrend, TheSlopeNamesTheTrendAndTheFitHasTwoDecimals) {
  const auto es = l10nForLanguage(AppLanguage::es);
  const ReportChartColours colours;
  SalesProjection projection{.slope = 0, .rSquared = 0.5};
  // The last point has a projection of 12.5 and no sales, and that projection becomes the final
  // value.
  const std::vector<ProjectionPoint> points{{.actual = 10}, {.actual = 0, .projected = 12.5}};
  ProjectionTrend trend = projectionTrend(projection, points, colours, *es);
  EXPECT_EQ(trend.text, "Tendencia: estable · R² = 0.50");
  EXPECT_EQ(trend.icon, "trending_flat");
  EXPECT_EQ(trend.colour, colours.onSurfaceVariant);
  EXPECT_DOUBLE_EQ(trend.finalValue, 12.5);
  projection.slope = -3;
  // The double nearest to 0.855 lies slightly below it, so plain printf rounding to two decimals
  // would give 0.85. The text must show 0.86.
  projection.rSquared = 0.855;
  trend = projectionTrend(projection, points, colours, *es);
  EXPECT_EQ(trend.text, "Tendencia: decreciente · R² = 0.86");
  EXPECT_EQ(trend.colour, colours.error);
  projection.slope = 0.1;
  EXPECT_EQ(projectionTrend(projection, points, colours, *es).icon, "trending_up");
  EXPECT_EQ(projectionLegend(colours, *es)[1].dashed, true);
  // Points whose sales and projections are zero or absent count as nothing to project.
  EXPECT_EQ(projectionBodyEmptyMessage({{.actual = 0, .projected = 0}, {.actual = 0}}, *es),
            "No hay datos para proyectar");
}

TEST(ProjectionTrend, TheMarkerStandsAtTheLastDayWithSalesAndTooltipsNameTheirOwnPoint) {
  const auto es = l10nForLanguage(AppLanguage::es);
  const std::vector<ProjectionPoint> points{{.date = localTime(2024, 5, 1), .actual = 100},
                                            {.date = localTime(2024, 5, 2), .actual = 0},
                                            {.date = localTime(2024, 5, 3), .actual = 80},
                                            {.date = localTime(2024, 5, 4), .actual = 0, .projected = 90}};
  const LineChartData chart = projectionChart(points, 0, 3, {}, *es);
  ASSERT_EQ(chart.verticalLines.size(), 1u);
  // The x value is the index in points, so 2 is 3 May, the last day with sales.
  EXPECT_DOUBLE_EQ(chart.verticalLines[0].value, 2);
  ASSERT_EQ(chart.lines[0].points.size(), 2u) << "days without sales are skipped";
  // Point 1 of the sales line is points[2], because the day without sales was left out. The
  // tooltip has to use the line's own points; taking the index straight into points would name 2
  // May.
  EXPECT_EQ(chart.tooltip(0, 1), formatChartDate(points[2].date) + "\nReal: $80.00");
  // Likewise the first point of the projected line is the fourth day.
  EXPECT_EQ(chart.tooltip(1, 0), formatChartDate(points[3].date) + "\nProyectado: $90.00");
}

TEST(ChartTouch, ThePointsWithinTenPixelsOfThePointer) {
  LineChartData data;
  data.minX = 0;
  data.maxX = 10;
  // On a plot 100 pixels wide the first line's points stand at 0, 50 and 100, and the second
  // line's single point also at 100.
  data.lines = {ChartLine{.points = {{0, 1}, {5, 2}, {10, 3}}, .colour = 0, .width = 1, .fillBelow = std::nullopt},
                ChartLine{.points = {{10, 1}}, .colour = 0, .width = 1, .fillBelow = std::nullopt}};
  const ChartPlotMapping mapping(data, 100, 50);  // 10 pixels for each x unit
  // 52 is 2 pixels from the middle point. The result pairs the index of the line with that of the
  // point in it.
  EXPECT_EQ(chartTouchedPoints(data, mapping, 52), (std::vector<ChartTouchedPoint>{{0, 1}}));
  // 91 is 9 pixels from 100, where both lines have a point, so both are returned.
  EXPECT_EQ(chartTouchedPoints(data, mapping, 91), (std::vector<ChartTouchedPoint>{{0, 2}, {1, 0}}));
  EXPECT_TRUE(chartTouchedPoints(data, mapping, 25).empty()) << "15 pixels from either point";
}

}  // namespace
}  // namespace tarvex
