// SPDX-License-Identifier: MIT
#include "presentation/reports/bar_chart_data.h"


#include <algorithm>
#include <memory>

#include "core/l10n/app_localizations.h"
#include "core/l10n/calendar_names.h"
#include "presentation/reports/donut_chart_data.h"

namespace tarvex {
namespace {

// Turns report rows into plain values for the bar charts: bar lengths, texts, colours and slot
// widths, with no drawing and no state kept between calls. Every bar is measured against the
// largest value among all the rows passed in, and when that largest is 0 the division is skipped.
// The functions that return an optional text give nullopt when there is something to draw, so a
// caller can ask them first and build the bars afterwards.
constexpr int kNarrowChartWidth = 420;

template <class Row>
double largestTotal(const std::vector<Row>& rows) {
  // Starting at 0 means that no rows, or only negative totals, give 0, which the callers read as
  // having no scale to divide by.
  double largest = 0;
  for (const Row& row : rows) largest = std::max(largest, row.total);
  return largest;
}

template <class Row>
bool nothingSold(const std::vector<Row>& rows) {
  // True for an empty list as well, so a caller with a separate text for no rows has to test for
  // that first. Each total is compared by itself: +5 and -5 do not cancel out.
  return std::all_of(rows.begin(), rows.end(), [](const Row& r) { return r.total == 0; });
}

}  // namespace

std::vector<WeekdayColumn> weekdayColumns(const std::vector<SalesWeekdayTotal>& rows, std::string_view localeName) {
  const double largest = largestTotal(rows);
  std::vector<WeekdayColumn> columns;
  // Walking the days rather than the rows gives seven columns in order, however the rows arrive.
  for (int day = 1; day <= 7; ++day) {
    WeekdayColumn column{.weekday = day, .name = weekdayShortName(day, localeName), .weekend = day >= 6};
    for (const SalesWeekdayTotal& row : rows)
      if (row.weekday == day) {
        // Rows are not added up: if two share a weekday, the later one wins.
        column.total = row.total;
        column.count = row.count;
      }
    // With a largest total of 200, a total of 50 gives 50 / 200 * 120 = 30, while a total of 1
    // gives 0.6 and is lifted to 2 by the clamp.
    const double height = largest > 0 ? column.total / largest * kWeekdayBarMaxHeight : 0.0;
    column.barHeight = std::clamp(height, kWeekdayBarMinHeight, kWeekdayBarMaxHeight);
    columns.push_back(std::move(column));
  }
  return columns;
}

std::optional<std::string> weekdayEmptyMessage(const std::vector<SalesWeekdayTotal>& rows,
                                               const AppLocalizations& l10n) {
  if (rows.empty()) return std::string(l10n.sSinDatos());
  if (nothingSold(rows)) return std::string(l10n.sSinVentas());
  return std::nullopt;
}

std::vector<RankedProduct> topProductRanking(const std::vector<TopProduct>& rows) {
  std::int64_t largest = 0;
  // Looks at rows past the tenth too, so a larger quantity that is not shown still shortens the
  // visible bars.
  for (const TopProduct& row : rows) largest = std::max(largest, row.quantity);
  std::vector<RankedProduct> ranking;
  // The rank is only the position in the input; nothing is sorted here, and equal quantities still
  // get different ranks.
  for (std::size_t i = 0; i < rows.size() && i < kTopProductsShown; ++i) {
    const int rank = static_cast<int>(i) + 1;
    std::optional<Argb> medal;
    if (rank == 1) medal = kMedalGold;
    if (rank == 2) medal = kMedalSilver;
    if (rank == 3) medal = kMedalBronze;
    // The casts avoid integer division: 10 against a largest of 40 gives 0.25, not 0.
    ranking.push_back({.rank = rank, .name = rows[i].name, .quantity = rows[i].quantity, .revenue = rows[i].revenue,
                       .fraction = largest > 0 ? static_cast<double>(rows[i].quantity) / static_cast<double>(largest)
                                               : 0.0,
                       .medal = medal});
  }
  return ranking;
}

std::optional<std::string> topProductsEmptyMessage(const std::vector<TopProduct>& rows, const AppLocalizations& l10n) {
  if (rows.empty()) return std::string(l10n.sSinProductosVendidos());
  if (std::all_of(rows.begin(), rows.end(), [](const TopProduct& r) { return r.quantity == 0; }))
    return std::string(l10n.sNoHayDatos());
  return std::nullopt;
}

int topProductsChartHeight(const std::vector<TopProduct>* rows) {
  if (rows == nullptr || rows->empty()) return 120;
  // Three rows give 126; ten or more give 420.
  return 42 * static_cast<int>(std::min(rows->size(), kTopProductsShown));
}

std::vector<BarRowValue> sellerBars(const std::vector<SalesUserTotal>& rows, const AppLocalizations& l10n) {
  const double largest = largestTotal(rows);
  std::vector<BarRowValue> bars;
  for (const SalesUserTotal& row : rows)
    bars.push_back({.label = row.userName, .fraction = largest > 0 ? row.total / largest : 0.0, .value = row.total,
                    .trailing = l10n.sArg0V(row.count)});
  return bars;
}

std::optional<std::string> sellersEmptyMessage(const std::vector<SalesUserTotal>& rows, const AppLocalizations& l10n) {
  if (rows.empty()) return std::string(l10n.sSinDatos());
  if (nothingSold(rows)) return std::string(l10n.sSinVentas());
  return std::nullopt;
}

ExpenseBars expenseBars(const std::vector<ExpenseCategoryTotal>& rows) {
  const double largest = largestTotal(rows);
  ExpenseBars bars;
  // The sum must be complete before the second loop, because each row's percentage divides by it.
  // Totals of 60 and 40 give fractions of 1 and about 0.67, but texts of 60% and 40%.
  for (const ExpenseCategoryTotal& row : rows) bars.total += row.total;
  for (const ExpenseCategoryTotal& row : rows)
    bars.rows.push_back({.label = row.category, .fraction = largest > 0 ? row.total / largest : 0.0,
                         .value = row.total, .trailing = wholePercentText(row.total, bars.total)});
  return bars;
}

std::optional<std::string> expensesEmptyMessage(const std::vector<ExpenseCategoryTotal>& rows,
                                                const AppLocalizations& l10n) {
  if (rows.empty() || nothingSold(rows)) return std::string(l10n.sSinGastos());
  return std::nullopt;
}

ChartBarSlots chartBarSlots(int width) {
  // A width of 419 still takes the narrow pair; 420 takes the wide one.
  return width < kNarrowChartWidth ? ChartBarSlots{72, 64} : ChartBarSlots{100, 80};
}

int rankingRevenueSlot(int width) { return width < kNarrowChartWidth ? 72 : 90; }

}  // namespace tarvex
