// SPDX-License-Identifier: MIT
#include "presentation/dashboard/dashboard_display.h"

#include <algorithm>
#include <cmath>

#include "core/values/decimal_digits.h"
#include "data/tables/taxes.h"
#include "presentation/filters/report_date_range.h"
#include "presentation/formatting/currency_formatter.h"
#include "presentation/taxes/tax_form_rules.h"
#include "presentation/theme/argb_colour.h"

namespace tarvex {
namespace {

// Derives what the dashboard's widgets show from figures computed elsewhere, without keeping any
// state. The largest daily total, which is never below 0, decides both whether the trend has a
// line and how tall its axis is. The payment share, the welcome card's progress and the layout
// choice each have a defined result for absent or unloaded figures, so widgets can call them
// before the data arrives.
double largestTotal(const std::vector<SalesByDay>& history) {
  double largest = 0;
  for (const SalesByDay& day : history) largest = std::max(largest, day.total);
  return largest;
}

}  // namespace

PaymentMethodShare paymentMethodShare(const DashboardKpis& today, const std::string& methodId) {
  const auto found = today.byMethod.find(methodId);
  const double amount = found == today.byMethod.end() ? 0.0 : found->second;
  // The amount is gross and the divisor net of returns, so a share can pass 100: 50 by one method
  // against a net total of 40 gives 125.
  return {.amount = amount, .percent = today.totalSales > 0 ? amount / today.totalSales * 100.0 : 0.0};
}

std::string paymentShareText(double percent) {
  // NaN and the infinities have no decimal digits to round, so they take their own text.
  if (!std::isfinite(percent)) return nonFiniteText(percent) + "%";
  return rounded(decimalDigits(percent), 1, DecimalRounding::halfAwayFromZero).plain() + "%";
}

int trendFrameHeight(int width) { return width >= kTrendFrameTallFrom ? 100 : 80; }

bool salesTrendHasLine(const std::vector<SalesByDay>& history) { return largestTotal(history) > 0; }

std::string salesTrendTooltip(const SalesByDay& day) {
  const CalendarDay date = calendarDayOf(day.date);
  return std::to_string(date.day) + "/" + std::to_string(date.month) + "/" + std::to_string(date.year) + "\n$" +
         CurrencyFormatter::formatPrice(day.total);
}

LineChartData salesTrendLine(const std::vector<SalesByDay>& history, double minX, double maxX, Argb primary) {
  LineChartData data;
  // A lone day sits in the middle of the chart rather than on its edge.
  data.minX = history.size() == 1 ? -1 : minX;
  // The lone day's point has x = 0, halfway between -1 and 1; the caller's window is ignored then.
  data.maxX = history.size() == 1 ? 1 : maxX;
  data.minY = 0;
  // The headroom puts a largest total of 200 under a top of 230. It comes from the whole history,
  // so the scale holds still while the window moves. Without a total above 0 the axis has no
  // height, the case salesTrendHasLine reports.
  data.maxY = largestTotal(history) * 1.15;
  data.horizontalGrid = false;
  data.verticalGrid = false;
  ChartLine line{.points = {}, .colour = primary, .width = 2, .fillBelow = withOpacity(primary, 0.15)};
  for (std::size_t i = 0; i < history.size(); ++i) line.points.push_back({static_cast<double>(i), history[i].total});
  // A lone day makes no segment: its dot is the point.
  line.showDots = history.size() == 1;
  data.lines.push_back(std::move(line));
  // The callback owns a copy of the history, since it can be called after the caller's vector is
  // gone.
  data.tooltip = [history](std::size_t, std::size_t point) {
    return point < history.size() ? salesTrendTooltip(history[point]) : std::string();
  };
  return data;
}

WelcomeProgress welcomeProgress(const AsyncValue<std::int64_t>& productCount, const std::set<OnboardingPage>& visited) {
  WelcomeProgress progress;
  progress.done = {productCount.hasValue() && productCount.value() > 0,
                   visited.contains(OnboardingPage::currencies) && visited.contains(OnboardingPage::paymentMethods),
                   false};
  progress.completed = static_cast<int>(std::count(progress.done.begin(), progress.done.end(), true));
  const auto pending = std::find(progress.done.begin(), progress.done.end(), false);
  // Steps may be done out of order: with both pages visited but no products, completed is 1 and
  // current is 0. The third step is fixed at false, so the search finds a pending step at index 2
  // at the latest.
  progress.current = static_cast<int>(std::min<std::ptrdiff_t>(pending - progress.done.begin(), 2));
  return progress;
}

bool ratesBesideTopProducts(const AsyncValue<std::int64_t>& currencyCount) {
  // The value is read only once there is one, so the order of the two tests matters.
  return currencyCount.hasValue() && currencyCount.value() >= 2;
}

std::string taxDetailText(const Tax& tax) { return tax.name + " (" + taxRateText(tax.rate) + ")"; }

// Equality counts as low, as in stockAlertsOf; the two comparisons must agree for the colour to
// match the alerts.
bool stockIsLow(double stock, double minimum) { return stock <= minimum; }

}  // namespace tarvex
