// SPDX-License-Identifier: MIT
// The report charts' palette, scales, label steps, empty messages and the
// projection's point list.
#include "presentation/reports/report_chart_data.h"

#include <gtest/gtest.h>

#include "core/l10n/app_localizations.h"
#include "presentation/reports/sales_projection.h"
#include "repositories/language/language_providers.h"
#include "support/local_time.h"

namespace tarvex {
namespace {

using testing::localTime;

// Palette colours are pinned exactly for both themes, as is the text colour that goes on top of
// them.
TEST(ReportChartColours, PaletteTextColourAndPaymentMethodColours) {
  EXPECT_EQ(categoricalPalette(ThemeBrightness::light),
            (std::vector<Argb>{0xFF2F9359, 0xFF2F5993, 0xFF692F93, 0xFF93612F, 0xFF2F938B, 0xFF932F59}));
  EXPECT_EQ(categoricalPalette(ThemeBrightness::dark),
            (std::vector<Argb>{0xFF8DCEA8, 0xFF8DA8CE, 0xFFB38DCE, 0xFFCEAD8D, 0xFF8DCEC9, 0xFFCE8DA8}));
  for (ThemeBrightness b : {ThemeBrightness::light, ThemeBrightness::dark})
    for (Argb colour : categoricalPalette(b)) EXPECT_EQ(onColorFor(colour), 0xFFFFFFFFu);
  // A light colour gets dark text: black at alpha DD, not fully opaque.
  EXPECT_EQ(onColorFor(0xFFFCD34D), 0xDD000000u);
  const auto palette = categoricalPalette(ThemeBrightness::light);
  const std::vector<PaymentMethodColour> methods{{"cash", 0xFF00FF00}};
  EXPECT_EQ(paymentMethodColour("cash", methods, palette), 0xFF00FF00u);
  const Argb unknown = paymentMethodColour("gift-card", methods, palette);
  // The exact fallback isn't pinned, just that it comes from the palette. The next check shows it
  // depends on the key and not on the list of known methods.
  EXPECT_NE(std::find(palette.begin(), palette.end(), unknown), palette.end());
  EXPECT_EQ(paymentMethodColour("gift-card", {}, palette), unknown) << "the same key keeps its colour";
}

// Spanish and German put the day first, German with a dot after each number; English and Japanese
// put the month first.
TEST(ReportChartDates, MonthAndDayInTheLocalesOrder) {
  const DateTime mayFirst = localTime(2024, 5, 1, 15);
  for (const auto& [locale, text] : {std::pair{"es", "1/5"}, {"en", "5/1"}, {"de", "1.5."}, {"ja", "5/1"}})
    EXPECT_EQ(formatChartDate(mayFirst, locale), text) << locale;
  EXPECT_EQ(formatChartDate(localTime(2024, 12, 24), "es"), "24/12");
}

// One row per consecutive day from 1 May 2024, so a row's index plus one is its day; lists longer
// than 31 would leave the month.
std::vector<SalesDayTotal> salesDays(const std::vector<double>& totals) {
  std::vector<SalesDayTotal> rows;
  for (std::size_t i = 0; i < totals.size(); ++i)
    rows.push_back({.count = 1, .date = localTime(2024, 5, static_cast<int>(i) + 1), .total = totals[i]});
  return rows;
}

TEST(ReportLineCharts, ScalesAndLabelStepsFollowTheData) {
  std::vector<double> twelve(12, 100);
  twelve[4] = 400;
  const LineChartData sales = salesTrendChart(salesDays(twelve), 0, 11, {});
  // The highest total, 400, plus 15 % headroom.
  EXPECT_DOUBLE_EQ(sales.maxY, 460);
  EXPECT_DOUBLE_EQ(sales.leftLabels.interval, 100);
  EXPECT_DOUBLE_EQ(sales.bottomLabels.interval, 3) << "ceil(12 / 5)";
  EXPECT_EQ(sales.bottomLabels.text(0), formatChartDate(localTime(2024, 5, 1))) << "the current language's order";
  EXPECT_EQ(sales.bottomLabels.text(12), "") << "outside the rows";
  EXPECT_EQ(sales.leftLabels.text(100), "$100.00");

  const LineChartData profit = profitTrendChart(
      {{.cost = 0, .date = localTime(2024, 5, 1), .profit = -300, .revenue = 10},
       {.cost = 5, .date = localTime(2024, 5, 2), .profit = 20, .revenue = 25}},
      0, 1, {}, *l10nForLanguage(AppLanguage::es));
  // The loss of 300 gets 10 % more room below. The top is 300 × 1.15 although the highest figure
  // is 25, so the size of the loss sets the upper scale too.
  EXPECT_DOUBLE_EQ(profit.minY, -330);
  EXPECT_DOUBLE_EQ(profit.maxY, 345);
  EXPECT_DOUBLE_EQ(profit.leftLabels.interval, 100);
  EXPECT_EQ(profit.lines.size(), 3u);
}

// The messages go from no rows, to too few days, to days without sales; no message at all means
// the chart can be drawn.
TEST(ReportLineCharts, EmptyMessagesNameWhatIsMissing) {
  const auto es = l10nForLanguage(AppLanguage::es);
  EXPECT_EQ(salesTrendEmptyMessage({}, *es), "Sin datos en el rango seleccionado");
  EXPECT_EQ(salesTrendEmptyMessage(salesDays({80}), *es), "Se necesitan al menos 2 días de datos");
  EXPECT_EQ(salesTrendEmptyMessage(salesDays({0, 0}), *es), "No hay ventas en el rango");
  EXPECT_EQ(salesTrendEmptyMessage(salesDays({1, 2}), *es), std::nullopt);
  EXPECT_EQ(projectionEmptyMessage(projectSales(salesDays({80}), DateTime::now()), *es),
            "Se necesitan al menos 2 días de datos");
}

// Each horizon adds one point per day to the ten observed ones, and the last point must equal the
// figure the projection gives for that horizon.
TEST(ReportLineCharts, TheProjectionKeepsTheObservedDaysAndAddsItsHorizon) {
  std::vector<double> totals;
  for (int i = 1; i <= 10; ++i) totals.push_back(100.0 * i);
  const SalesProjection projection = projectSales(salesDays(totals), DateTime::now());
  for (const auto& [horizon, expected] :
       {std::pair{1, projection.nextDay.value}, {7, projection.nextWeek.value}, {30, projection.nextMonth.value}}) {
    const auto points = projectionChartPoints(projection, horizon);
    // Also guards the dereference of the last point below.
    ASSERT_EQ(points.size(), 10u + horizon);
    EXPECT_DOUBLE_EQ(*points.back().projected, expected) << horizon << " days";
  }
  const auto month = projectionChartPoints(projection, 30);
  // Ten observed days plus 30 projected make 40 points, indexes 0 to 39.
  EXPECT_DOUBLE_EQ(projectionChart(month, 0, 39, {}, *l10nForLanguage(AppLanguage::es)).bottomLabels.interval, 7) << "ceil(40 / 6)";
  // These totals drop by 100 a day, so a straight line would reach -600 seven days after the last
  // one; the chart shows 0 instead.
  const SalesProjection falling = projectSales(salesDays({300, 200, 100}), DateTime::now());
  EXPECT_EQ(*projectionChartPoints(falling, 7).back().projected, 0) << "never below zero";
}

}  // namespace
}  // namespace tarvex
