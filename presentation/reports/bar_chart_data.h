// SPDX-License-Identifier: MIT
#pragma once
// What the report's bar charts draw: the seven weekday columns, the top
// products' ranking, and the rows of sales per seller and of expenses per
// category, with the slot widths that change at 420 wide.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/models/expense_category_total.h"
#include "data/models/product_sales_ranking.h"
#include "data/models/sales_period_totals.h"
#include "presentation/theme/argb_colour.h"

namespace tarvex {

class AppLocalizations;

/// The tallest weekday bar and the shortest, so a day without sales still shows.
inline constexpr double kWeekdayBarMaxHeight = 120;
inline constexpr double kWeekdayBarMinHeight = 2;

struct WeekdayColumn {
  int weekday = 1;  ///< 1 Monday … 7 Sunday
  std::string name{};
  double total = 0.0;
  std::int64_t count = 0;
  double barHeight = kWeekdayBarMinHeight;
  bool weekend = false;
  bool operator==(const WeekdayColumn&) const = default;
};

/// Monday to Sunday, a day without a row counting as nothing sold; bars are
/// sized against the largest total, 2 to 120 high.
std::vector<WeekdayColumn> weekdayColumns(const std::vector<SalesWeekdayTotal>& rows, std::string_view localeName);
/// "Sin datos" without rows, "Sin ventas" when no day sold anything.
std::optional<std::string> weekdayEmptyMessage(const std::vector<SalesWeekdayTotal>& rows,
                                               const AppLocalizations& l10n);

/// The ranking shows the first ten rows.
inline constexpr std::size_t kTopProductsShown = 10;
inline constexpr Argb kMedalGold = 0xFFFFD700;
inline constexpr Argb kMedalSilver = 0xFFC0C0C0;
inline constexpr Argb kMedalBronze = 0xFFCD7F32;

struct RankedProduct {
  int rank = 1;
  std::string name{};
  std::int64_t quantity = 0;
  double revenue = 0.0;
  double fraction = 0.0;  ///< quantity against the largest of all rows
  std::optional<Argb> medal{};  ///< ranks 1 to 3
  bool operator==(const RankedProduct&) const = default;
};

/// The first ten rows in their order; bar lengths against the largest
/// quantity of every row, shown or not.
std::vector<RankedProduct> topProductRanking(const std::vector<TopProduct>& rows);
std::optional<std::string> topProductsEmptyMessage(const std::vector<TopProduct>& rows, const AppLocalizations& l10n);
/// 42 for each shown row once rows have arrived, else 120.
int topProductsChartHeight(const std::vector<TopProduct>* rows);

/// One row of a ranked horizontal bar chart.
struct BarRowValue {
  std::string label{};
  double fraction = 0.0;
  double value = 0.0;
  std::string trailing{};
  bool operator==(const BarRowValue&) const = default;
};

/// Each seller against the largest total, with its count of sales ("12v").
std::vector<BarRowValue> sellerBars(const std::vector<SalesUserTotal>& rows, const AppLocalizations& l10n);
std::optional<std::string> sellersEmptyMessage(const std::vector<SalesUserTotal>& rows, const AppLocalizations& l10n);

struct ExpenseBars {
  std::vector<BarRowValue> rows{};
  double total = 0.0;
  bool operator==(const ExpenseBars&) const = default;
};
/// Each category against the largest total, with its whole-percent share of
/// all of them.
ExpenseBars expenseBars(const std::vector<ExpenseCategoryTotal>& rows);
std::optional<std::string> expensesEmptyMessage(const std::vector<ExpenseCategoryTotal>& rows,
                                                const AppLocalizations& l10n);

/// The label's and the value's slots of a bar row of that width.
struct ChartBarSlots {
  int label = 100;
  int value = 80;
  bool operator==(const ChartBarSlots&) const = default;
};
inline constexpr int kChartBarTrailingSlot = 40;
ChartBarSlots chartBarSlots(int width);
/// The revenue slot of the top products' ranking at that width.
int rankingRevenueSlot(int width);

}  // namespace tarvex
