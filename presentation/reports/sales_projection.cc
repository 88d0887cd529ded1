// SPDX-License-Identifier: MIT
#include "presentation/reports/sales_projection.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include "presentation/filters/report_date_range.h"

namespace tarvex {
namespace {

// Fits a least-squares line through the daily sales totals and extends it beyond the last day, and
// separately joins profit and expense rows into one row per calendar day. In the fit, x is a row's
// position and not its date, so a day missing from the input leaves no gap on the axis.
constexpr std::int64_t kProjectionDayMicros = 86'400'000'000LL;

DateTime plusDays(DateTime date, std::int64_t days) {
  return DateTime::fromMicroseconds(date.microsecondsSinceEpoch() + days * kProjectionDayMicros);
}

double notBelowZero(double value) { return value < 0 ? 0.0 : value; }

}  // namespace

SalesProjection projectSales(const std::vector<SalesDayTotal>& days, DateTime now) {
  SalesProjection projection;
  const std::size_t n = days.size();
  // A single row would make the slope's denominator 1 * 0 - 0 * 0 = 0, so no line is fitted and
  // the estimates are 0.
  if (n < 2) {
    for (const SalesDayTotal& day : days) projection.points.push_back({day.date, day.total, std::nullopt});
    projection.nextDay = projection.nextWeek = projection.nextMonth = {now, 0.0};
    return projection;
  }
  double sx = 0, sy = 0, sxy = 0, sxx = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double x = static_cast<double>(i);
    sx += x;
    sy += days[i].total;
    sxy += x * days[i].total;
    sxx += x * x;
  }
  const double count = static_cast<double>(n);
  // Totals 10, 20, 30 give sx 3, sy 60, sxy 80, sxx 5: slope (240 - 180) / (15 - 9) = 10,
  // intercept (60 - 30) / 3 = 10. From two rows on, the denominator is above 0.
  projection.slope = (count * sxy - sx * sy) / (count * sxx - sx * sx);
  projection.intercept = (sy - sx * projection.slope) / count;
  const auto fitted = [&](double x) { return projection.slope * x + projection.intercept; };
  double ssRes = 0, ssTot = 0;
  const double mean = sy / count;
  for (std::size_t i = 0; i < n; ++i) {
    const double residual = days[i].total - fitted(static_cast<double>(i));
    ssRes += residual * residual;
    ssTot += (days[i].total - mean) * (days[i].total - mean);
  }
  // Equal totals leave no variance to divide by, so the result is set to 0.
  projection.rSquared = ssTot == 0 ? 0.0 : 1.0 - ssRes / ssTot;
  for (std::size_t i = 0; i < n; ++i)
    projection.points.push_back({days[i].date, days[i].total, fitted(static_cast<double>(i))});
  const DateTime last = days.back().date;
  for (int j = 1; j <= 7; ++j)
    projection.points.push_back({plusDays(last, j), 0.0, notBelowZero(fitted(count - 1 + j))});
  projection.nextDay = {plusDays(last, 1), notBelowZero(fitted(count))};
  // The last row sits at x = count - 1, so seven days later is count + 6. This is the estimate for
  // that one day, not the sum of a week.
  projection.nextWeek = {plusDays(last, 7), notBelowZero(fitted(count + 6))};
  projection.nextMonth = {plusDays(last, 30), notBelowZero(fitted(count + 29))};
  return projection;
}

std::vector<BreakEvenRow> breakEvenSeries(const std::vector<ProfitDayTotal>& profitDays,
                                          const std::vector<ExpenseDayTotal>& expenseDays) {
  std::map<CalendarDay, BreakEvenRow> byDay;
  for (const ExpenseDayTotal& expense : expenseDays) {
    BreakEvenRow& row = byDay[calendarDayOf(expense.date)];
    row.fixedCost = expense.total;  // a later row of the same day replaces an earlier one
  }
  for (const ProfitDayTotal& day : profitDays) {
    BreakEvenRow& row = byDay[calendarDayOf(day.date)];
    row.revenue = day.revenue;
    row.variableCost = day.cost;
    row.profit = day.profit;
  }
  std::vector<BreakEvenRow> rows;
  rows.reserve(byDay.size());
  // Runs after both loops, because the profit loop assigns row.profit and would overwrite an
  // earlier subtraction. Profit 40 with expenses of 50 ends at -10.
  for (auto& [day, row] : byDay) {
    row.date = startOfCalendarDay(day);
    row.profit -= row.fixedCost;
    row.totalCost = row.variableCost + row.fixedCost;
    rows.push_back(row);
  }
  return rows;
}

}  // namespace tarvex
