// SPDX-License-Identifier: MIT
#pragma once
// The sales projection and the break-even series, computed from the day rows
// the repositories give (ascending, one per local day with sales or expenses).
#include <vector>

#include "data/models/expense_day_total.h"
#include "data/models/profit_report.h"
#include "data/models/sales_period_totals.h"
#include "presentation/reports/report_view_model.h"

namespace tarvex {

/// The fit over the days with sales; `now` dates the estimates of fewer than two days.
SalesProjection projectSales(const std::vector<SalesDayTotal>& days, DateTime now);

/// Every day with sales or expenses, ascending, revenue set against cost of
/// goods and that day's expenses.
std::vector<BreakEvenRow> breakEvenSeries(const std::vector<ProfitDayTotal>& profitDays,
                                          const std::vector<ExpenseDayTotal>& expenseDays);

}  // namespace tarvex
