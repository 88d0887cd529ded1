// SPDX-License-Identifier: MIT
// The report figures over a real database file: each worked out by hand on a
// small shop, following the shared period and new sales.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "presentation/reports/reports_date_range.h"
#include "presentation/reports/reports_provider.h"
#include "reports_fixture.h"
#include "support/manual_clock.h"

namespace tarvex {
namespace {

using testing::localTime;

// Café (bought at 2), té (1), zumo (3, 100 in stock), pan (4) and hielo (1,
// 5 in stock, never sold). On 6 and 7 May: s1 cash 20 (5 returned), s2 card
// 22, s3 cash 8 in the last minute of the 7th; on 20 May s4 cash 100.
class ReportFiguresTest : public ::testing::Test {
 protected:
  // Products go in as buying price, selling price and stock, and lines as units and line total.
  // Stock values come to café 10 × 2 = 20, zumo 100 × 3 = 300 and hielo 5 × 1 = 5. The 5 returned
  // is written twice, in the sale's returnedTotal and as a return row of its own, because neither
  // helper updates the other. Every test starts on the range 6 to 7 May, which leaves s4 out.
  ReportFiguresTest() {
    shop.product("cafe", "Café", 2, 5, 10);
    shop.product("te", "Té", 1, 3, 0);
    shop.product("zumo", "Zumo", 3, 3, 100);
    shop.product("pan", "Pan", 4, 5, 0);
    shop.product("hielo", "Hielo", 1, 2, 5);
    shop.sale({.id = "s1", .total = 20, .createdAt = localTime(2024, 5, 6, 10), .returnedTotal = 5});
    shop.line("s1", "cafe", 3, 15);
    shop.line("s1", "te", 5, 5);
    shop.saleReturn("s1", 5, localTime(2024, 5, 6, 11));
    shop.sale({.id = "s2", .total = 22, .createdAt = localTime(2024, 5, 7, 9), .paymentMethod = "card"});
    shop.line("s2", "cafe", 2, 10);
    shop.line("s2", "zumo", 1, 2);
    shop.line("s2", "pan", 2, 10);
    shop.sale({.id = "s3", .total = 8, .createdAt = localTime(2024, 5, 7, 23, 59, 30)});
    shop.line("s3", "te", 4, 8);
    shop.sale({.id = "s4", .total = 100, .createdAt = localTime(2024, 5, 20, 12)});
    shop.line("s4", "zumo", 10, 100);
    shop.expense("Rent", 30, localTime(2024, 5, 7, 8));
    choose(calendarDaysRange({2024, 5, 6}, {2024, 5, 7}));
  }

  // Replaces the shared period. The figures follow it by themselves, so a test that changes it
  // after a first reading has to wait for the new value with until().
  void choose(ReportDateRange range) { shop.container->read(reportsDateRangeProvider.notifier())->set(range); }

  testing::ReportsShop shop;
  // Declared after the shop, so it is made once the container exists and is released before the
  // shop is torn down. The constructor's body already relies on both.
  Subscription period = shop.container->listen(reportsDateRangeProvider, [](const auto&) {});
};

TEST_F(ReportFiguresTest, APickedRangeCountsItsLastDayAndEachFigureMatchesTheHandSums) {
  // 20 + 22 + 8 = 50 charged, less the 5 returned, is 45. Card is s2 alone, and cash is s1 and s3,
  // 20 + 8 = 28.
  EXPECT_EQ(shop.settled(salesReportProvider).value(),
            (SalesReport{.totalSales = 45, .salesCount = 3, .byMethod = {{"card", 22}, {"cash", 28}}}))
      << "net of the 5 returned, while the methods stay gross (50)";
  // Cost is units times buying price: café 5 × 2, té 9 × 1, zumo 1 × 3 and pan 2 × 4 make 30.
  // Revenue stays at the 50 charged, so the return doesn't lower the profit here.
  EXPECT_EQ(shop.settled(profitReportProvider).value(),
            (ProfitReport{.cost = 30, .count = 3, .profit = 20, .revenue = 50}));
  // The three products bring té 5 + 8 = 13, café 15 + 10 = 25 and pan 10, together 48 of 50, or
  // 96%. Zumo, with one unit, is the one left out.
  EXPECT_EQ(shop.settled(salesConcentrationProvider).value(),
            (SalesConcentration{.pct = 96, .topRevenue = 48, .totalRevenue = 50}))
      << "té 9, café 5 and pan 2 units: chosen by units, not by revenue";
  // The four other products each have a line on the 6th or 7th. Zumo's single unit in s2 is enough
  // to keep it off the list.
  const auto dead = shop.settled(deadStockProvider).value();
  ASSERT_EQ(dead.size(), 1u);
  EXPECT_EQ(dead[0].name, "Hielo");
  EXPECT_EQ(shop.settled(returnsSummaryProvider).value().count, 1);
  EXPECT_EQ(shop.settled(inventoryValuationProvider).value().totalValue, 325) << "20 + 300 + 5";
  const auto trend = shop.settled(salesTrendProvider).value();
  ASSERT_EQ(trend.size(), 2u);
  EXPECT_EQ(trend[1].total, 30) << "the 7th's last-minute sale is inside the picked range";
  const auto breakEven = shop.settled(breakEvenDataProvider).value();
  ASSERT_EQ(breakEven.size(), 2u);
  // Costs on the 6th: 3 cafés at 2 and 5 tés at 1 make 11. No expense falls on that day, so 20 −
  // 11 leaves 9.
  EXPECT_EQ(breakEven[0], (BreakEvenRow{.date = localTime(2024, 5, 6), .revenue = 20, .variableCost = 11,
                                        .fixedCost = 0, .totalCost = 11, .profit = 9}));
  // Costs on the 7th: café 4, zumo 3, pan 8 and té 4 make 19, and the rent adds 30. The expense of
  // 08:00 joins the row dated 00:00, and 30 − 49 gives −19.
  EXPECT_EQ(breakEven[1], (BreakEvenRow{.date = localTime(2024, 5, 7), .revenue = 30, .variableCost = 19,
                                        .fixedCost = 30, .totalCost = 49, .profit = -19}));
}

TEST_F(ReportFiguresTest, APeriodChangeAndANewSaleEmitAgainWhileTheValuationIgnoresThePeriod) {
  EXPECT_EQ(shop.settled(salesReportProvider).value().totalSales, 45);
  // An empty range has neither start nor end, so s4 comes in: 45 + 100 = 145.
  choose({});
  EXPECT_EQ(shop.until(salesReportProvider, [](const SalesReport& r) { return r.salesCount == 4; }).totalSales, 145);
  // Stock is valued as it stands now, so widening the period leaves the 325 of the first range's
  // figure unchanged.
  EXPECT_EQ(shop.settled(inventoryValuationProvider).value().totalValue, 325);
  choose({.start = localTime(2024, 5, 20), .end = std::nullopt});
  EXPECT_EQ(shop.until(salesReportProvider, [](const SalesReport& r) { return r.salesCount == 1; }).totalSales, 100)
      << "only a start: everything from it on";
  // The end is a moment and not a whole day. Only s1, at 10:00 on the 6th, lies before 23:00, and
  // it counts 20 − 5 = 15.
  choose({.start = std::nullopt, .end = localTime(2024, 5, 6, 23)});
  EXPECT_EQ(shop.until(salesReportProvider, [](const SalesReport& r) { return r.salesCount == 1; }).totalSales, 15)
      << "only an end: everything up to it";
  // Stored at noon of the 6th, inside the open-started range, with no change of period: the new
  // row alone has to bring the figure from 15 to 22.
  shop.sale({.id = "s5", .total = 7, .createdAt = localTime(2024, 5, 6, 12)});
  EXPECT_EQ(shop.until(salesReportProvider, [](const SalesReport& r) { return r.salesCount == 2; }).totalSales, 22);
}

TEST_F(ReportFiguresTest, TodaysPresetKeepsCountingTheSalesMadeAfterItWasChosen) {
  // The machine's clock is used here, so the shop's sales of May 2024 fall outside today and the
  // count starts at 0.
  const DateTime now = DateTime::now();
  choose(reportDatePresetRange(ReportDatePreset::today, now));
  EXPECT_EQ(shop.settled(salesReportProvider).value().salesCount, 0);
  // The sale has to be later than the moment the preset was chosen, or a range that ended at that
  // moment would pass too. The end of the day caps it: at 23:59:30, a minute more would already be
  // tomorrow.
  const DateTime later = std::min(DateTime::fromSeconds(now.secondsSinceEpoch() + 60),
                                  endOfCalendarDay(calendarDayOf(now)));
  shop.sale({.id = "later", .total = 3, .createdAt = later});
  EXPECT_EQ(shop.until(salesReportProvider, [](const SalesReport& r) { return r.salesCount == 1; }).totalSales, 3);
}

TEST_F(ReportFiguresTest, ACartDiscountComesOffTheProfitOfTheFinanceFigures) {
  // Five coffees (cost 2) at 4 = 20, 2 off the cart: 18 charged.
  shop.sale({.id = "s5", .total = 18, .createdAt = localTime(2024, 5, 25, 10)});
  // The line keeps its full 20 while the sale holds 18. The gap between the two is the discount.
  shop.line("s5", "cafe", 5, 20);
  choose(calendarDaysRange({2024, 5, 25}, {2024, 5, 25}));
  // Revenue is the 18 charged and not the 20 of the line, so the profit is 18 − 5 × 2 = 8. The
  // trend and the break-even below must agree with it.
  EXPECT_EQ(shop.settled(profitReportProvider).value(),
            (ProfitReport{.cost = 10, .count = 1, .profit = 8, .revenue = 18}));
  const auto trend = shop.settled(profitTrendProvider).value();
  ASSERT_EQ(trend.size(), 1u);
  EXPECT_EQ(trend[0].profit, 8);
  EXPECT_EQ(shop.settled(breakEvenDataProvider).value().at(0).revenue, 18);
}

TEST_F(ReportFiguresTest, AnEmptyPeriodGivesZerosAndEmptyLists) {
  choose(calendarDaysRange({2023, 1, 1}, {2023, 1, 2}));
  EXPECT_EQ(shop.settled(salesReportProvider).value(), SalesReport{});
  EXPECT_EQ(shop.settled(profitReportProvider).value(), ProfitReport{});
  EXPECT_TRUE(shop.settled(topProductsReportProvider).value().empty());
  EXPECT_EQ(shop.settled(salesConcentrationProvider).value(), SalesConcentration{});
  // The period before has no sales either, so the growth must come out as 0 and not as a division
  // by zero.
  EXPECT_EQ(shop.settled(salesGrowthProvider).value().growthPct, 0);
  EXPECT_EQ(shop.settled(deadStockProvider).value().size(), 5u) << "every product is dead stock";
}

// Fewer than two days of sales fit no line: the estimates are dated "now",
// the reports' clock's and not the machine's.
TEST(SalesProjectionFigure, TheEstimatesOfASingleDayAreDatedByTheReportsClock) {
  const DateTime now = localTime(2024, 5, 21, 9);
  // The clock stands on 21 May, a day after the only sale, so an estimate dated by the sale or by
  // the machine would not equal `now`.
  auto clock = std::make_shared<testing::ManualClock>(
      Clock::TimePoint(std::chrono::microseconds(now.microsecondsSinceEpoch())));
  testing::ReportsShop shop{{reportsClockProvider.overrideWithValue(std::shared_ptr<Clock>(clock))}};
  const Subscription period = shop.container->listen(reportsDateRangeProvider, [](const auto&) {});
  shop.sale({.id = "s1", .total = 100, .createdAt = localTime(2024, 5, 20, 12)});
  shop.container->read(reportsDateRangeProvider.notifier())->set(calendarDaysRange({2024, 5, 20}, {2024, 5, 20}));
  const SalesProjection projection = shop.settled(salesProjectionProvider).value();
  ASSERT_EQ(projection.points.size(), 1u);
  EXPECT_EQ(projection.nextDay, (ProjectedValue{now, 0.0}));
  EXPECT_EQ(projection.nextMonth, (ProjectedValue{now, 0.0}));
}

// The first argument is the top products, however many there are, and the second supplies the
// total. 10 + 15 of 50 is 50%, 80 of 50 would be 160% and stops at 100, and a total of 0 gives 0
// without dividing.
TEST(SalesConcentration, SumsTheProductsPresentAndClampsToAHundred) {
  const ProfitReport revenue50{.revenue = 50};
  EXPECT_EQ(salesConcentrationOf({{.revenue = 50}}, revenue50).pct, 100) << "a single product sold";
  EXPECT_EQ(salesConcentrationOf({{.revenue = 10}, {.revenue = 15}}, revenue50).pct, 50);
  EXPECT_EQ(salesConcentrationOf({{.revenue = 80}}, revenue50).pct, 100) << "clamped";
  EXPECT_EQ(salesConcentrationOf({{.revenue = 80}}, ProfitReport{}).pct, 0) << "no revenue";
}

}  // namespace
}  // namespace tarvex
