// SPDX-License-Identifier: MIT
// The donuts' slices and shares, the bar charts' rows and slots, and where
// the chart grid puts its cards.
#include <gtest/gtest.h>

#include "core/l10n/app_localizations.h"
#include "presentation/reports/bar_chart_data.h"
#include "presentation/reports/chart_grid_layout.h"
#include "presentation/reports/donut_chart_data.h"
#include "presentation/reports/report_chart_data.h"
#include "repositories/language/language_providers.h"

namespace tarvex {
namespace {

TEST(DonutCharts, SharesRoundAsTheyAreShown) {
  // legend is the share with up to one decimal, title the share in whole percent.
  struct Case {
    double value;
    double total;
    const char* legend;
    const char* title;
  };
  // A decimal of zero is dropped, so 12 of 100 reads 12%, not 12.0%. Rounding halves to even would
  // show 12.5 as 12% and 2.5 as 2%. A share of 0.49% is 0.5% in the legend yet 0% in the title,
  // and a total of zero gives 0% instead of a division.
  for (const Case& c : {Case{12, 100, "12%", "12%"}, Case{12.34, 100, "12.3%", "12%"},
                        Case{1, 3, "33.3%", "33%"}, Case{2, 3, "66.7%", "67%"},
                        Case{0.125, 1, "12.5%", "13%"}, Case{1, 40, "2.5%", "3%"},  // halves away from zero
                        Case{0.0049, 1, "0.5%", "0%"}, Case{5, 0, "0%", "0%"}, Case{250, 250, "100%", "100%"}}) {
    EXPECT_EQ(donutLegendShare(c.value, c.total), c.legend) << c.value << " of " << c.total;
    EXPECT_EQ(wholePercentText(c.value, c.total), c.title) << c.value << " of " << c.total;
  }
}

TEST(DonutCharts, PaymentMethodsLargestFirstInTheirOwnLabelAndColour) {
  const auto palette = categoricalPalette(ThemeBrightness::light);
  // gift is left out, so that its slice has to do without a label and colour of its own.
  const std::vector<PaymentMethodModel> methods{{.id = "cash", .label = "Efectivo caja", .colorValue = 0xFF00AA00},
                                                {.id = "card", .label = "Tarjeta", .colorValue = 0xFF0000AA}};
  const DonutChart chart = paymentMethodDonutData({{"card", 20}, {"cash", 70}, {"gift", 10}}, methods, palette);
  ASSERT_EQ(chart.slices.size(), 3u);
  EXPECT_DOUBLE_EQ(chart.total, 100);
  // Key, label, amount and colour. The order follows the amounts, 70, 20 and 10, not that of the
  // input or the methods.
  EXPECT_EQ(chart.slices[0], (DonutSlice{"cash", "Efectivo caja", 70, 0xFF00AA00}));
  EXPECT_EQ(chart.slices[1], (DonutSlice{"card", "Tarjeta", 20, 0xFF0000AA}));
  EXPECT_EQ(chart.slices[2].label, "gift") << "no method has the key: the key is the label";
  EXPECT_NE(std::find(palette.begin(), palette.end(), chart.slices[2].colour), palette.end());
  // The same key gets the same colour when it is the only slice, so the colour does not depend on
  // its position or on the other slices.
  EXPECT_EQ(paymentMethodDonutData({{"gift", 5}}, {}, palette).slices[0].colour, chart.slices[2].colour);

  const auto es = l10nForLanguage(AppLanguage::es);
  EXPECT_EQ(paymentMethodDonutEmptyMessage({}, *es), "Sin ventas en el rango");
  // A method with an amount of zero counts as no sales.
  EXPECT_EQ(paymentMethodDonutEmptyMessage({{"cash", 0}}, *es), "Sin ventas en el rango");
  EXPECT_EQ(paymentMethodDonutEmptyMessage({{"cash", 1}}, *es), std::nullopt);
}

TEST(DonutCharts, InventoryProductsThenIngredientsInAmber) {
  const auto es = l10nForLanguage(AppLanguage::es);
  // The stored total deliberately disagrees with the parts, 250 + 750 = 1000, to show which one
  // the chart uses.
  const InventoryValuation valuation{.ingredientsValue = 250, .productsValue = 750, .totalValue = 9999};
  for (ThemeBrightness brightness : {ThemeBrightness::light, ThemeBrightness::dark}) {
    const DonutChart chart = inventoryDonutData(valuation, 0xFF112233, brightness, *es);
    ASSERT_EQ(chart.slices.size(), 2u);
    EXPECT_DOUBLE_EQ(chart.total, 1000) << "the sum of both, not the stored total";
    EXPECT_EQ(chart.slices[0].label, "Productos");
    // The colour passed in goes to the products; the ingredients take an amber chosen by
    // brightness.
    EXPECT_EQ(chart.slices[0].colour, 0xFF112233u);
    EXPECT_EQ(chart.slices[1].label, "Ingredientes");
    EXPECT_EQ(wholePercentText(chart.slices[0].value, chart.total), "75%");
    EXPECT_EQ(wholePercentText(chart.slices[1].value, chart.total), "25%");
  }
  EXPECT_EQ(inventoryDonutData(valuation, 0, ThemeBrightness::light, *es).slices[1].colour, 0xFFB45309u);
  EXPECT_EQ(inventoryDonutData(valuation, 0, ThemeBrightness::dark, *es).slices[1].colour, 0xFFFCD34Du);
  // A stored total alone does not make the chart worth drawing; the two parts decide.
  EXPECT_EQ(inventoryDonutEmptyMessage({.totalValue = 5}, *es), "Sin inventario valorizado");
}

TEST(BarCharts, WeekdaysAreAlwaysSevenColumnsAgainstTheLargestTotal) {
  // Weekday 1 is Monday and lands in column 0, weekday 6 is Saturday in column 5. The largest
  // total, 300, gets the full height of 120, so 150 gets 60.
  const auto columns = weekdayColumns({{.count = 4, .total = 300, .weekday = 1}, {.count = 2, .total = 150, .weekday = 6}},
                                      "es");
  ASSERT_EQ(columns.size(), 7u);
  EXPECT_EQ(columns[0].name, "Lun");
  EXPECT_DOUBLE_EQ(columns[0].barHeight, 120);
  EXPECT_FALSE(columns[0].weekend);
  EXPECT_DOUBLE_EQ(columns[5].barHeight, 60);
  EXPECT_TRUE(columns[5].weekend);
  EXPECT_TRUE(columns[6].weekend);
  // The indexes of the columns without sales; 0 and 5 are the two given above.
  for (int day : {1, 2, 3, 4, 6}) {
    EXPECT_DOUBLE_EQ(columns[day].barHeight, 2) << "a day without sales still shows";
    EXPECT_EQ(columns[day].count, 0);
  }
  EXPECT_EQ(columns[6].name, "Dom");

  const auto es = l10nForLanguage(AppLanguage::es);
  EXPECT_EQ(es->sArg0Arg1CountVentas(columns[0].name, "$1,234.50", 12), "Lun: $1,234.50 (12 ventas)");
  EXPECT_EQ(weekdayEmptyMessage({}, *es), "Sin datos");
  // A row with a total of zero gives another message than no rows, even though it counts a sale.
  EXPECT_EQ(weekdayEmptyMessage({{.count = 1, .total = 0, .weekday = 3}}, *es), "Sin ventas");
}

TEST(BarCharts, TheRankingShowsTenAgainstTheLargestOfAll) {
  std::vector<TopProduct> rows;
  // Row 12 has the largest quantity, 40, but lies beyond the ten shown. The first row's bar is
  // therefore 10 / 40 = 0.25 rather than full.
  for (int i = 0; i < 15; ++i)
    rows.push_back({.name = "P" + std::to_string(i), .quantity = i == 12 ? 40 : 10, .revenue = 1.0 * i});
  const auto ranking = topProductRanking(rows);
  ASSERT_EQ(ranking.size(), 10u);
  EXPECT_DOUBLE_EQ(ranking[0].fraction, 0.25) << "the largest quantity is in a row not shown";
  EXPECT_EQ(ranking[0].medal, kMedalGold);
  EXPECT_EQ(ranking[1].medal, kMedalSilver);
  EXPECT_EQ(ranking[2].medal, kMedalBronze);
  // Medals end with the third place.
  EXPECT_EQ(ranking[3].medal, std::nullopt);
  EXPECT_EQ(ranking[9].rank, 10);
  // 42 for each row shown: ten rows make 420 although fifteen were passed, and the three rows
  // below make 126.
  EXPECT_EQ(topProductsChartHeight(&rows), 420);

  const auto es = l10nForLanguage(AppLanguage::es);
  const std::vector<TopProduct> unsold(3, TopProduct{.name = "x", .quantity = 0});
  // Rows in which nothing was sold give another message than an empty list.
  EXPECT_EQ(topProductsEmptyMessage(unsold, *es), "No hay datos");
  EXPECT_EQ(topProductsChartHeight(&unsold), 126);
  EXPECT_EQ(topProductsEmptyMessage({}, *es), "Sin productos vendidos");
  EXPECT_EQ(topProductsChartHeight(nullptr), 120) << "while loading";
  EXPECT_EQ(es->sArg0U(12), "12 u.");
}

TEST(BarCharts, SellersAndExpensesAgainstTheirLargestTotal) {
  const auto es = l10nForLanguage(AppLanguage::es);
  const auto sellers = sellerBars({{.count = 12, .total = 400, .userName = "Ana"}, {.count = 3, .total = 100, .userName = "Luis"}},
                                  *es);
  // Label, bar fraction, total and trailing text. Bars are measured against the best seller, 400 /
  // 400 and 100 / 400, and the trailing text is the number of sales.
  EXPECT_EQ(sellers[0], (BarRowValue{"Ana", 1.0, 400, "12v"}));
  EXPECT_EQ(sellers[1], (BarRowValue{"Luis", 0.25, 100, "3v"}));
  EXPECT_EQ(sellersEmptyMessage({{.count = 1, .total = 0, .userName = "Ana"}}, *es), "Sin ventas");

  // The bar is measured against the largest expense, so three equal ones are all full, while the
  // percentage is of the total: 100 / 300 shows as 33%. The three add up to 99, as no remainder is
  // handed out.
  const ExpenseBars expenses = expenseBars({{"Renta", 1, 100}, {"Luz", 2, 100}, {"Agua", 1, 100}});
  EXPECT_DOUBLE_EQ(expenses.total, 300);
  for (const BarRowValue& row : expenses.rows) {
    EXPECT_DOUBLE_EQ(row.fraction, 1.0) << row.label;
    EXPECT_EQ(row.trailing, "33%") << row.label;
  }
  EXPECT_EQ(expensesEmptyMessage({}, *es), "Sin gastos");
  EXPECT_EQ(expensesEmptyMessage({{"Renta", 1, 0}}, *es), "Sin gastos");
}

TEST(BarCharts, SlotsNarrowBelow420) {
  // The limit belongs to the wide layout: 420 already has the wide slots.
  EXPECT_EQ(chartBarSlots(419), (ChartBarSlots{72, 64}));
  EXPECT_EQ(chartBarSlots(420), (ChartBarSlots{100, 80}));
  EXPECT_EQ(rankingRevenueSlot(419), 72);
  EXPECT_EQ(rankingRevenueSlot(420), 90);
}

TEST(ChartGrid, TwoCardsARowFrom1024AndALastOneAcross) {
  // Each slot is row, left edge and width. The gap is 16: (1200 - 16) / 2 = 592, and the second
  // card starts at 592 + 16 = 608. The third is alone in its row and takes the full 1200.
  EXPECT_EQ(chartGridSlots(3, 1200),
            (std::vector<ChartGridSlot>{{0, 0, 592}, {0, 608, 592}, {1, 0, 1200}}));
  // One pixel below the limit the cards are stacked, each across the full width.
  EXPECT_EQ(chartGridSlots(3, 1023),
            (std::vector<ChartGridSlot>{{0, 0, 1023}, {1, 0, 1023}, {2, 0, 1023}}));
  // At the limit itself: (1024 - 16) / 2 = 504, with the second card at 520.
  EXPECT_EQ(chartGridSlots(2, 1024), (std::vector<ChartGridSlot>{{0, 0, 504}, {0, 520, 504}}));
  EXPECT_TRUE(chartGridSlots(0, 1200).empty());
}

}  // namespace
}  // namespace tarvex
