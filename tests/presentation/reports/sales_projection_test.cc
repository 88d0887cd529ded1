// SPDX-License-Identifier: MIT
#include "presentation/reports/sales_projection.h"

#include <gtest/gtest.h>

#include "support/local_time.h"

namespace tarvex {
namespace {

using testing::localTime;

// Builds one row for each pair, in the order given, on days of May 2024. Days left out get no row.
std::vector<SalesDayTotal> projectionDays(std::vector<std::pair<int, double>> dayAndTotal) {
  std::vector<SalesDayTotal> rows;
  for (auto [day, total] : dayAndTotal) rows.push_back({.count = 1, .date = localTime(2024, 5, day), .total = total});
  return rows;
}

// A day as a fixed 24 hours, for comparing dates by their seconds.
constexpr std::int64_t kDaySeconds = 86400;

// The line is fitted over the index of each row, 0, 1, 2 and so on, and the estimates lie 1, 7 and
// 30 steps after the last row.
TEST(SalesProjection, FitsTheDaysWithSalesAndNeverProjectsBelowZero) {
  const DateTime now = localTime(2024, 6, 1, 9);
  struct Case {
    const char* name;
    std::vector<SalesDayTotal> rows;
    double slope, intercept, rSquared, nextDay, nextWeek, nextMonth;
    std::vector<double> projectedDays;  // the seven projected points
  };
  // With 100 and 200 the line is 100 + 100x and the last index is 1. The next day is x = 2, giving
  // 300, the next week x = 8, giving 900, and the next month x = 31, giving 3200. Equal days have
  // no variance to explain, so rSquared is 0 although the line fits them. The fall reaches 0 at x
  // = 3 and would be −600 a week on, which is raised to 0.
  const Case cases[] = {
      {"two days 100 and 200", projectionDays({{1, 100}, {2, 200}}), 100, 100, 1, 300, 900, 3200,
       {300, 400, 500, 600, 700, 800, 900}},
      {"all days alike", projectionDays({{1, 50}, {2, 50}, {3, 50}}), 0, 50, 0, 50, 50, 50, {50, 50, 50, 50, 50, 50, 50}},
      {"a fall crossing zero", projectionDays({{1, 300}, {2, 200}, {3, 100}}), -100, 300, 1, 0, 0, 0, {0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SalesProjection p = projectSales(c.rows, now);
    EXPECT_DOUBLE_EQ(p.slope, c.slope);
    EXPECT_DOUBLE_EQ(p.intercept, c.intercept);
    EXPECT_DOUBLE_EQ(p.rSquared, c.rSquared);
    EXPECT_DOUBLE_EQ(p.nextDay.value, c.nextDay);
    EXPECT_DOUBLE_EQ(p.nextWeek.value, c.nextWeek);
    EXPECT_DOUBLE_EQ(p.nextMonth.value, c.nextMonth);
    // The observed days come first, then seven projected ones, whose actual is 0 because nothing
    // has been sold yet.
    ASSERT_EQ(p.points.size(), c.rows.size() + 7);
    for (std::size_t j = 0; j < 7; ++j) {
      EXPECT_EQ(p.points[c.rows.size() + j].actual, 0);
      EXPECT_DOUBLE_EQ(*p.points[c.rows.size() + j].projected, c.projectedDays[j]);
    }
  }
  // The slope is −565 / 5 = −113 and the intercept 142.5 + 1.5 × 113 = 312, so the fitted value at
  // index 3 is 312 − 339 = −27.
  const SalesProjection falling = projectSales(projectionDays({{1, 300}, {2, 250}, {3, 20}, {4, 0}}), now);
  EXPECT_LT(*falling.points[3].projected, 0) << "fitted values of observed days are not clamped";
}

TEST(SalesProjection, FewerThanTwoDaysGiveNoLineAndZeroEstimatesDatedNow) {
  const DateTime now = localTime(2024, 6, 1, 9);
  const SalesProjection one = projectSales(projectionDays({{3, 80}}), now);
  ASSERT_EQ(one.points.size(), 1u);
  EXPECT_EQ(one.points[0].actual, 80);
  // Without a line the point has no projected value at all, which differs from a projected 0.
  EXPECT_FALSE(one.points[0].projected);
  EXPECT_EQ(one.nextDay, (ProjectedValue{now, 0}));
  EXPECT_EQ(one.nextMonth, (ProjectedValue{now, 0}));
  EXPECT_EQ(one.slope, 0);
  EXPECT_TRUE(projectSales({}, now).points.empty());
}

TEST(SalesProjection, DaysWithoutSalesDoNotWidenTheIndexAndEstimatesAreDatedFromTheLastDay) {
  // By calendar distance the slope would be 100 / 9, about 11. The current time passed in must not
  // matter once there is a line, since the estimates are dated from 10 May.
  const SalesProjection p = projectSales(projectionDays({{1, 100}, {10, 200}}), DateTime::now());
  EXPECT_DOUBLE_EQ(p.slope, 100) << "the 1st and the 10th are neighbours on the index";
  const std::int64_t last = localTime(2024, 5, 10).secondsSinceEpoch();
  EXPECT_EQ(p.nextDay.date.secondsSinceEpoch(), last + kDaySeconds);
  EXPECT_EQ(p.nextWeek.date.secondsSinceEpoch(), last + 7 * kDaySeconds);
  EXPECT_EQ(p.nextMonth.date.secondsSinceEpoch(), last + 30 * kDaySeconds);
}

// A day on either side gets a row, with zeros for what it lacks, and the rows come out by date.
// The 2nd has only an expense, so its profit is −7. On the 3rd the day's profit of 3 drops to 5 −
// (2 + 1) = 2 once the expense counts.
TEST(BreakEven, JoinsSalesDaysAndExpenseDays) {
  const std::vector<ProfitDayTotal> profit{
      {.cost = 4, .date = localTime(2024, 5, 1), .profit = 6, .revenue = 10},
      {.cost = 2, .date = localTime(2024, 5, 3), .profit = 3, .revenue = 5}};
  const std::vector<ExpenseDayTotal> expenses{{.date = localTime(2024, 5, 2), .total = 7},
                                              {.date = localTime(2024, 5, 3), .total = 1}};
  const std::vector<BreakEvenRow> expected{
      {.date = localTime(2024, 5, 1), .revenue = 10, .variableCost = 4, .fixedCost = 0, .totalCost = 4, .profit = 6},
      {.date = localTime(2024, 5, 2), .revenue = 0, .variableCost = 0, .fixedCost = 7, .totalCost = 7, .profit = -7},
      {.date = localTime(2024, 5, 3), .revenue = 5, .variableCost = 2, .fixedCost = 1, .totalCost = 3, .profit = 2}};
  EXPECT_EQ(breakEvenSeries(profit, expenses), expected);
  EXPECT_TRUE(breakEvenSeries({}, {}).empty());
}

}  // namespace
}  // namespace tarvex
