// SPDX-License-Identifier: MIT
// What the dashboard's widgets derive from its figures: shares, the trend
// line, the welcome progress, the related texts of the detail dialogs.
#include "presentation/dashboard/dashboard_display.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "data/tables/taxes.h"
#include "support/local_time.h"

namespace tarvex {
namespace {

using testing::localTime;

// Checks the values the dashboard's widgets compute from figures they are handed, without a
// database or a clock. Payment shares and the trend line come from sales totals, while the welcome
// steps and the place of the rates come from asynchronous counts that may still be loading or have
// failed. Such a count is treated as if there were nothing yet, so a widget has something to show
// in each state. Texts round half a unit away from zero.
TEST(DashboardDisplay, PaymentSharesOfTodaysNetTotal) {
  // The methods add up to 45 while the net total is 40, as after a return of 5. Cash is 30 / 40 =
  // 75 percent and card 15 / 40 = 37.5, together 112.5.
  const DashboardKpis today{.totalSales = 40, .salesCount = 3, .byMethod = {{"cash", 30}, {"card", 15}}};
  EXPECT_EQ(paymentMethodShare(today, "cash"), (PaymentMethodShare{.amount = 30, .percent = 75}));
  EXPECT_EQ(paymentMethodShare(today, "card").percent, 37.5) << "gross before returns: shares may pass 100 together";
  EXPECT_EQ(paymentMethodShare(today, "transfer"), PaymentMethodShare{}) << "a method without sales today";
  // With a net total of 0 there is nothing to divide by, so the share is 0 while the amount is
  // kept.
  const DashboardKpis allReturned{.totalSales = 0, .salesCount = 1, .byMethod = {{"cash", 12}}};
  EXPECT_EQ(paymentMethodShare(allReturned, "cash"), (PaymentMethodShare{.amount = 12, .percent = 0}));
  EXPECT_EQ(paymentShareText(paymentMethodShare(allReturned, "cash").percent), "0.0%");

  // 12.25 is exact in binary, so rounding half to even would print 12.2; the expected 12.3 shows
  // the half going up.
  const std::pair<double, const char*> texts[] = {
      {0, "0.0%"}, {12.25, "12.3%"}, {0.05, "0.1%"}, {112.5, "112.5%"}, {100.0 / 3, "33.3%"}, {99.95, "100.0%"}};
  for (const auto& [percent, text] : texts) EXPECT_EQ(paymentShareText(percent), text) << percent;
}

TEST(DashboardDisplay, TrendLineOverTheVisibleWindowScaledToTheWholeHistory) {
  const std::vector<SalesByDay> history{{localTime(2026, 3, 1), 10, 1}, {localTime(2026, 3, 5), 2.675, 1},
                                        {localTime(2026, 3, 9), 200, 4}, {localTime(2026, 3, 10), 40, 2}};
  // The window covers positions 2 and 3, yet the line keeps the earlier points too, as the check
  // on points[1] shows. The window sets just minX and maxX.
  const LineChartData data = salesTrendLine(history, 2, 3, 0xFF1565C0);
  EXPECT_EQ(data.minX, 2);
  EXPECT_EQ(data.maxX, 3);
  EXPECT_EQ(data.minY, 0);
  EXPECT_DOUBLE_EQ(data.maxY, 230) << "1.15 times the largest day of the history";
  EXPECT_FALSE(data.horizontalGrid || data.verticalGrid);
  EXPECT_FALSE(data.leftLabels.text || data.bottomLabels.text);
  ASSERT_EQ(data.lines.size(), 1u);
  const ChartLine& line = data.lines[0];
  EXPECT_EQ(line.points[1], (ChartPoint{1, 2.675})) << "x is the position, days apart or not";
  EXPECT_EQ(line.width, 2);
  EXPECT_FALSE(line.showDots || line.curved);
  EXPECT_EQ(line.fillBelow, withOpacity(0xFF1565C0, 0.15));
  ASSERT_TRUE(data.tooltip);
  // 2.675 is held as slightly less than that in binary, so plain formatting to two decimals would
  // give 2.67.
  EXPECT_EQ(data.tooltip(0, 1), "5/3/2026\n$2.68") << "no leading zeros; half a cent away from zero";

  EXPECT_FALSE(salesTrendHasLine({}));
  EXPECT_FALSE(salesTrendHasLine({{localTime(2026, 3, 1), 0, 1}})) << "days that sold nothing draw no line";
  // A single day that sold something is enough; salesTrendLine then turns the dots on, since one
  // point draws no segment.
  EXPECT_TRUE(salesTrendHasLine({history[0]}));
  EXPECT_TRUE(salesTrendLine({history[0]}, 0, 0, 0xFF1565C0).lines[0].showDots) << "one day shows its point";
  // The height changes at exactly 200: from there on it is 100, below it 80.
  EXPECT_EQ(trendFrameHeight(200), 100);
  EXPECT_EQ(trendFrameHeight(199), 80);
}

TEST(DashboardDisplay, WelcomeProgressCountsTheStepsDone) {
  using Pages = std::set<OnboardingPage>;
  const Pages both{OnboardingPage::currencies, OnboardingPage::paymentMethods};
  const auto products = [](std::int64_t n) { return AsyncValue<std::int64_t>::data(n); };
  // The expected value holds the finished steps, how many they are and the index of the first
  // unfinished one. In the loading case the second step is done but the first is not, so one step
  // counts while the current index stays 0. Opening the currencies alone does not finish the
  // second step, which needs both pages.
  const struct {
    AsyncValue<std::int64_t> count;
    Pages visited;
    WelcomeProgress expected;
    const char* why;
  } cases[] = {
      {AsyncValue<std::int64_t>::loading(), both, {{false, true, false}, 1, 0}, "a count still loading counts as none"},
      {AsyncValue<std::int64_t>::error(std::make_exception_ptr(std::runtime_error("x"))), {}, {{}, 0, 0}, "failed"},
      {products(0), {}, {{}, 0, 0}, "nothing done"},
      {products(3), {OnboardingPage::currencies}, {{true, false, false}, 1, 1}, "only the currencies opened"},
      {products(3), both, {{true, true, false}, 2, 2}, "the first sale is the current step"},
  };
  for (const auto& c : cases) EXPECT_EQ(welcomeProgress(c.count, c.visited), c.expected) << c.why;
}

TEST(DashboardDisplay, RatesStandBesideTheBestSellersFromTwoCurrencies) {
  EXPECT_FALSE(ratesBesideTopProducts(AsyncValue<std::int64_t>::loading()));
  EXPECT_FALSE(ratesBesideTopProducts(AsyncValue<std::int64_t>::error(std::make_exception_ptr(std::runtime_error("x")))));
  EXPECT_FALSE(ratesBesideTopProducts(AsyncValue<std::int64_t>::data(1)));
  EXPECT_TRUE(ratesBesideTopProducts(AsyncValue<std::int64_t>::data(2)));
}

TEST(DashboardDisplay, RelatedTextsOfTheDetailDialogs) {
  // The rate is already a percentage and is printed with two decimals, not multiplied by 100.
  EXPECT_EQ(taxDetailText(Tax{.name = "IVA", .rate = 16}), "IVA (16.00%)");
  EXPECT_EQ(taxDetailText(Tax{.name = "Local", .rate = 2.675}), "Local (2.68%)");
  EXPECT_TRUE(stockIsLow(5, 5)) << "exactly at the minimum";
  EXPECT_FALSE(stockIsLow(5.5, 5));
}

}  // namespace
}  // namespace tarvex
