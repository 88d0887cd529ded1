// SPDX-License-Identifier: MIT
#include "presentation/reports/reports_provider.h"

#include <algorithm>
#include <memory>

#include "core/streams/combinators.h"
#include "data/models/sales_summary.h"
#include "presentation/reports/reports_date_range.h"
#include "presentation/reports/sales_projection.h"
#include "repositories/expenses/expense_repository_provider.h"
#include "repositories/returns/return_repository_provider.h"
#include "repositories/sales/sales_repository_provider.h"

namespace tarvex {
namespace {

// Publishes the report figures as stream providers. Apart from the inventory valuation, each one
// watches reportsDateRangeProvider and passes both bounds to a repository's watch call, so the
// figures agree on one period. Many hand the repository's rows straight on; the sales report,
// concentration, projection and break-even series are worked out from them inside map, switchMap
// or combineLatest. The period and the first three figures are set to autoDispose, while the
// others set no such option.
constexpr int kReportTopProducts = 10;
constexpr int kReportTopCustomers = 10;
// Sets how many products salesConcentrationOf adds up as its top three; another number would
// change what the percentage means.
constexpr int kConcentrationProducts = 3;

// A kept figure over the sales repository and the period.
template <class T, class F>
StreamProvider<T> salesFigure(F read) {
  // Both the period and the repository are watched inside the callback, so the figure depends on
  // each of them and not on values taken when the provider was defined.
  return StreamProvider<T>([read](Ref& ref) {
    const ReportDateRange range = ref.watch(reportsDateRangeProvider);
    // `read` gets a plain reference, good for this call only; a figure that needs the repository
    // later must hold the shared_ptr, as salesConcentrationProvider does.
    return read(*ref.watch(salesRepositoryProvider), range);
  });
}

}  // namespace

const NotifierProvider<ReportsDateRange> reportsDateRangeProvider(
    [](Ref&) { return std::make_shared<ReportsDateRange>(); },
    {.autoDispose = true, .name = "reportsDateRangeProvider"});

SalesReport SalesReport::fromSummary(const SalesSummary& summary) {
  return {.totalSales = summary.totalSales, .salesCount = summary.count, .byMethod = summary.byMethod};
}

// Spelled out because salesFigure passes no options and this provider needs autoDispose; the same
// goes for the profit report.
const StreamProvider<SalesReport> salesReportProvider(
    [](Ref& ref) {
      const ReportDateRange range = ref.watch(reportsDateRangeProvider);
      return map(ref.watch(salesRepositoryProvider)->watchSalesSummary(range.start, range.end),
                 [](const SalesSummary& summary) { return SalesReport::fromSummary(summary); });
    },
    {.autoDispose = true});

const StreamProvider<ProfitReport> profitReportProvider(
    [](Ref& ref) {
      const ReportDateRange range = ref.watch(reportsDateRangeProvider);
      return ref.watch(salesRepositoryProvider)->watchProfitReport(range.start, range.end);
    },
    {.autoDispose = true});

// Takes no period: the stock is valued as it stands, so changing the dates leaves this figure
// alone.
const StreamProvider<InventoryValuation> inventoryValuationProvider(
    [](Ref& ref) { return ref.watch(salesRepositoryProvider)->watchInventoryValuation(); }, {.autoDispose = true});

const StreamProvider<std::vector<TopProduct>> topProductsReportProvider =
    salesFigure<std::vector<TopProduct>>([](SalesRepository& sales, const ReportDateRange& range) {
      return sales.watchTopProducts(range.start, range.end, kReportTopProducts);
    });

const StreamProvider<std::vector<TopCustomer>> topCustomersReportProvider =
    salesFigure<std::vector<TopCustomer>>([](SalesRepository& sales, const ReportDateRange& range) {
      return sales.watchTopCustomers(range.start, range.end, kReportTopCustomers);
    });

const StreamProvider<CustomerStats> customerStatsProvider = salesFigure<CustomerStats>(
    [](SalesRepository& sales, const ReportDateRange& range) { return sales.watchCustomerStats(range.start, range.end); });

const StreamProvider<std::vector<SalesUserTotal>> salesByTurnProvider =
    salesFigure<std::vector<SalesUserTotal>>([](SalesRepository& sales, const ReportDateRange& range) {
      return sales.watchSalesByTurn(range.start, range.end);
    });

const StreamProvider<std::vector<SalesWeekdayTotal>> salesByWeekdayProvider =
    salesFigure<std::vector<SalesWeekdayTotal>>([](SalesRepository& sales, const ReportDateRange& range) {
      return sales.watchSalesByWeekday(range.start, range.end);
    });

// salesFigure only reaches the sales repository, so figures from expenses or returns watch the
// period themselves.
const StreamProvider<std::vector<ExpenseCategoryTotal>> expensesByCategoryProvider([](Ref& ref) {
  const ReportDateRange range = ref.watch(reportsDateRangeProvider);
  return ref.watch(expenseRepositoryProvider)->watchExpensesByCategory(range.start, range.end);
});

const StreamProvider<ReturnsSummary> returnsSummaryProvider([](Ref& ref) {
  const ReportDateRange range = ref.watch(reportsDateRangeProvider);
  return ref.watch(returnRepositoryProvider)->watchReturnsSummary(range.start, range.end);
});

const StreamProvider<std::vector<DeadStockProduct>> deadStockProvider =
    salesFigure<std::vector<DeadStockProduct>>([](SalesRepository& sales, const ReportDateRange& range) {
      return sales.watchDeadStock(range.start, range.end);
    });

// Growth and projection both take the time from here, so replacing this one provider moves them
// together.
const Provider<std::shared_ptr<Clock>> reportsClockProvider([](Ref&) { return systemClock(); },
                                                            {.name = "reportsClockProvider"});

const StreamProvider<SalesGrowth> salesGrowthProvider([](Ref& ref) {
  const ReportDateRange range = ref.watch(reportsDateRangeProvider);
  // Read once, when the callback runs: the comparison window passed below stays the same for the
  // figures that follow on this stream.
  const DateTime now = DateTime::fromMicroseconds(ref.watch(reportsClockProvider)->nowMicroseconds());
  return ref.watch(salesRepositoryProvider)
      ->watchSalesGrowth(range.start, range.end, reportGrowthComparisonWindow(range, now));
});

SalesConcentration salesConcentrationOf(const std::vector<TopProduct>& topThree, const ProfitReport& profit) {
  // Both revenues are kept in the result, so a reader can show the amounts behind the percentage.
  SalesConcentration concentration{.totalRevenue = profit.revenue};
  for (const TopProduct& product : topThree) concentration.topRevenue += product.revenue;
  // Without positive revenue the share stays 0 and nothing is divided. Otherwise the ratio is held
  // between 0 and 1, since the two sums come from separate queries and need not fit each other:
  // 450 of 600 gives 75, and 700 of 600 gives 100.
  if (concentration.totalRevenue > 0)
    concentration.pct = std::clamp(concentration.topRevenue / concentration.totalRevenue, 0.0, 1.0) * 100.0;
  return concentration;
}

const StreamProvider<SalesConcentration> salesConcentrationProvider([](Ref& ref) {
  const ReportDateRange range = ref.watch(reportsDateRangeProvider);
  // Held as a shared_ptr because the inner callback uses the repository again after this function
  // has returned.
  std::shared_ptr<SalesRepository> sales = ref.watch(salesRepositoryProvider);
  // Each new top three follows the profit report anew.
  return switchMap(sales->watchTopProducts(range.start, range.end, kConcentrationProducts),
                   [sales, range](const std::vector<TopProduct>& top) {
                     // `top` is copied into the inner callback, so each later profit report is set
                     // against the same products until a new top list replaces this stream.
                     return map(sales->watchProfitReport(range.start, range.end),
                                [top](const ProfitReport& profit) { return salesConcentrationOf(top, profit); });
                   });
});

const StreamProvider<std::vector<ProfitDayTotal>> profitTrendProvider =
    salesFigure<std::vector<ProfitDayTotal>>([](SalesRepository& sales, const ReportDateRange& range) {
      return sales.watchProfitByDay(range.start, range.end);
    });

const StreamProvider<std::vector<SalesDayTotal>> salesTrendProvider =
    salesFigure<std::vector<SalesDayTotal>>([](SalesRepository& sales, const ReportDateRange& range) {
      return sales.watchSalesByDay(range.start, range.end);
    });

const StreamProvider<SalesProjection> salesProjectionProvider([](Ref& ref) {
  const ReportDateRange range = ref.watch(reportsDateRangeProvider);
  // Read at each new figure: a report left open over a day projects from the day it shows.
  std::shared_ptr<Clock> clock = ref.watch(reportsClockProvider);
  // The projection is worked out again for each new list of daily totals; the callback shares
  // ownership of the clock so that it can still ask for the time then.
  return map(ref.watch(salesRepositoryProvider)->watchSalesByDay(range.start, range.end),
             [clock](const std::vector<SalesDayTotal>& days) {
               return projectSales(days, DateTime::fromMicroseconds(clock->nowMicroseconds()));
             });
});

const StreamProvider<std::vector<BreakEvenRow>> breakEvenDataProvider([](Ref& ref) {
  const ReportDateRange range = ref.watch(reportsDateRangeProvider);
  // combineLatest needs a first value from both streams before it yields a series. After that a
  // change in either the profits or the expenses rebuilds the whole series with the latest value
  // of the other.
  return combineLatest(ref.watch(salesRepositoryProvider)->watchProfitByDay(range.start, range.end),
                       ref.watch(expenseRepositoryProvider)->watchExpensesByDay(range.start, range.end),
                       [](const std::vector<ProfitDayTotal>& profit, const std::vector<ExpenseDayTotal>& expenses) {
                         return breakEvenSeries(profit, expenses);
                       });
});

}  // namespace tarvex
