// SPDX-License-Identifier: MIT
#pragma once
// The report figures: each follows the report period and the repository of
// its area, and emits again when either changes. The sales, profit and
// inventory figures are released with their last watcher; the others live
// from their first watch on.
#include <memory>
#include <vector>

#include "core/async/clock.h"
#include "core/providers/provider.h"
#include "data/models/customer_sales_report.h"
#include "data/models/expense_category_total.h"
#include "data/models/inventory_valuation.h"
#include "data/models/product_sales_ranking.h"
#include "data/models/profit_report.h"
#include "data/models/returns_summary.h"
#include "data/models/sales_growth.h"
#include "data/models/sales_period_totals.h"
#include "presentation/reports/report_view_model.h"

namespace tarvex {

extern const StreamProvider<SalesReport> salesReportProvider;
extern const StreamProvider<ProfitReport> profitReportProvider;
/// The current stock's value, whatever the period.
extern const StreamProvider<InventoryValuation> inventoryValuationProvider;
/// The ten products sold in the largest quantities.
extern const StreamProvider<std::vector<TopProduct>> topProductsReportProvider;
extern const StreamProvider<std::vector<TopCustomer>> topCustomersReportProvider;
extern const StreamProvider<CustomerStats> customerStatsProvider;
extern const StreamProvider<std::vector<SalesUserTotal>> salesByTurnProvider;
extern const StreamProvider<std::vector<SalesWeekdayTotal>> salesByWeekdayProvider;
extern const StreamProvider<std::vector<ExpenseCategoryTotal>> expensesByCategoryProvider;
extern const StreamProvider<ReturnsSummary> returnsSummaryProvider;
extern const StreamProvider<std::vector<DeadStockProduct>> deadStockProvider;
/// "Now" of the reports: the periods' presets, the growth figure's comparison
/// and the projection (the system's clock).
extern const Provider<std::shared_ptr<Clock>> reportsClockProvider;
/// The period's sales against the same part of the period before (read at
/// the figure's build, reportGrowthComparisonWindow).
extern const StreamProvider<SalesGrowth> salesGrowthProvider;
extern const StreamProvider<SalesConcentration> salesConcentrationProvider;
extern const StreamProvider<std::vector<ProfitDayTotal>> profitTrendProvider;
extern const StreamProvider<std::vector<SalesDayTotal>> salesTrendProvider;
extern const StreamProvider<SalesProjection> salesProjectionProvider;
extern const StreamProvider<std::vector<BreakEvenRow>> breakEvenDataProvider;

/// The share of the top three's revenue in the period's revenue, 0…100.
SalesConcentration salesConcentrationOf(const std::vector<TopProduct>& topThree, const ProfitReport& profit);

}  // namespace tarvex
