// SPDX-License-Identifier: MIT
#pragma once
// The derived values and texts the report tabs show: money and percentages
// round half away from zero whatever the platform's printf does.
#include <string>

#include "data/models/profit_report.h"
#include "presentation/reports/report_view_model.h"

namespace tarvex {

/// "$" and the amount with two decimals and grouping ("$1,234.50").
std::string reportMoney(double amount);
/// One decimal, a trailing ".0" dropped, and "%" ("12.5%", "0%").
std::string reportPercent(double value);
/// "+" for growth at or above 0, then the percentage ("+0%", "-5.3%").
std::string growthText(double growthPct);

/// totalSales / salesCount, 0 without sales.
double averageTicket(const SalesReport& sales);
/// profit / revenue × 100, 0 without revenue.
double profitMargin(const ProfitReport& profit);

}  // namespace tarvex
