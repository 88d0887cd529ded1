// SPDX-License-Identifier: MIT
#pragma once
// What the dashboard's widgets derive from its figures: the share of each
// payment method, the trend line of the daily sales, the welcome card's
// progress and the texts of the detail dialogs. Shown amounts and
// percentages round half away from zero.
#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/providers/async_value.h"
#include "presentation/chart/line_chart_data.h"
#include "presentation/dashboard/dashboard_view_model.h"
#include "presentation/dashboard/onboarding_progress.h"

namespace tarvex {

struct Tax;

/// Widths at which the dashboard's parts change their layout (each bound
/// belongs to the wider layout).
inline constexpr int kDashboardWideFrom = 1024;
inline constexpr int kDashboardMaxWidth = 1400;
inline constexpr int kStockAlertsTableFrom = 600;  ///< of the whole window
inline constexpr int kWelcomeWideFrom = 800;
inline constexpr int kTrendFrameTallFrom = 200;

/// One payment method's part of today's sales.
struct PaymentMethodShare {
  double amount = 0;   ///< today's gross sale totals by the method, 0 without any
  double percent = 0;  ///< of today's net total; 0 while that total is not above 0
  bool operator==(const PaymentMethodShare&) const = default;
};
PaymentMethodShare paymentMethodShare(const DashboardKpis& today, const std::string& methodId);
/// Exactly one decimal and "%" ("12.5%", "0.0%", 0.05 → "0.1%").
std::string paymentShareText(double percent);

/// The trend's height: 100 from kTrendFrameTallFrom of width, 80 below.
int trendFrameHeight(int width);
/// Whether the history draws a line: some day sold more than 0.
bool salesTrendHasLine(const std::vector<SalesByDay>& history);
/// The line of the daily totals, point i at x = i, over the visible window
/// [minX, maxX]; y from 0 to 1.15 times the largest total of the whole
/// history; no grid, no labels, no dots (but for a history of one day);
/// the tooltip "5/3/2026" over "$12.00".
LineChartData salesTrendLine(const std::vector<SalesByDay>& history, double minX, double maxX, Argb primary);
/// The day without leading zeros over "$" and the amount.
std::string salesTrendTooltip(const SalesByDay& day);

/// The welcome card's three steps: products created, currencies and payment
/// methods both visited, first sale (never done while the card shows).
struct WelcomeProgress {
  std::array<bool, 3> done{};
  int completed = 0;
  int current = 0;  ///< the first step not done (0-based)
  bool operator==(const WelcomeProgress&) const = default;
};
/// A product count still loading or failed counts as none.
WelcomeProgress welcomeProgress(const AsyncValue<std::int64_t>& productCount, const std::set<OnboardingPage>& visited);

/// The tables panel sets the rates beside the top products from two
/// currencies on; a count still loading or failed counts as one.
bool ratesBesideTopProducts(const AsyncValue<std::int64_t>& currencyCount);

/// The tax's name and its rate with two decimals: "IVA (16.00%)".
std::string taxDetailText(const Tax& tax);
/// Whether a stock is shown in the error colour: at or below its minimum.
bool stockIsLow(double stock, double minimum);

}  // namespace tarvex
