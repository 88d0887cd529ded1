// SPDX-License-Identifier: MIT
#include "presentation/dashboard/dashboard_provider.h"

#include "core/streams/combinators.h"
#include "data/models/sales_summary.h"
#include "data/tables/areas.h"
#include "data/tables/ingredients.h"
#include "data/tables/product_categories.h"
#include "data/tables/products.h"
#include "data/tables/taxes.h"
#include "presentation/filters/report_date_range.h"
#include "repositories/areas/areas_repository_provider.h"
#include "repositories/currencies/currency_repository_provider.h"
#include "repositories/ingredients/ingredient_repository_provider.h"
#include "repositories/product_categories/product_category_repository_provider.h"
#include "repositories/products/product_repository_provider.h"
#include "repositories/sales/sales_repository_provider.h"
#include "repositories/taxes/tax_repository_provider.h"

namespace tarvex {
namespace {

// Feeds the dashboard from watched repository queries, whose rows are reshaped into the view
// model's types. Today's totals and best sellers depend on currentCalendarDayProvider, which
// compares local midnights on a timer and invalidates itself when they differ, so both queries are
// opened again for the new day. The history, the stock alerts, the counts and the first-run flag
// do not depend on the day and follow their queries alone. The detail lookups are separate: single
// reads, cached by id.
constexpr Clock::Duration kDayTick{60'000};
constexpr int kDashboardTopProducts = 5;
constexpr std::int64_t kDaySeconds = 86'400;

// Reduces the clock's instant to its local calendar day and returns that day's start. Two calls
// within one day therefore give equal values, which the day tick relies on when it compares them.
DateTime localMidnightAt(const Clock& clock) {
  return startOfCalendarDay(calendarDayOf(DateTime::fromMicroseconds(clock.nowMicroseconds())));
}

// The coroutine takes the repository and the id by value, so the repository stays alive until the
// read has finished, even if its provider has moved on to another one.
template <class Row, class Repository>
Task<std::optional<Row>> readById(std::shared_ptr<Repository> repository, std::string id) {
  auto read = repository->getById(std::move(id));
  co_return co_await std::move(read);
}

}  // namespace

DashboardKpis DashboardKpis::fromSummary(const SalesSummary& summary) {
  return {.totalSales = summary.totalSales, .salesCount = summary.count, .byMethod = summary.byMethod};
}

const Provider<std::shared_ptr<Clock>> dashboardClockProvider([](Ref&) { return systemClock(); },
                                                              {.name = "dashboardClockProvider"});

const Provider<DateTime> currentCalendarDayProvider(
    [](Ref& ref) {
      std::shared_ptr<Clock> clock = ref.watch(dashboardClockProvider);
      const DateTime today = localMidnightAt(*clock);
      // The callback compares against the midnight captured when this body ran. It does not update
      // that value: invalidating runs the body again, which captures the new day and schedules a
      // new tick.
      auto tick = std::make_shared<Subscription>(clock->schedule(
          kDayTick,
          [self = ref, clock, today]() mutable {
            // The liveness test comes first, so a tick that arrives after disposal does not touch
            // the provider. Comparing for inequality rather than for a later day also catches a
            // clock that was set back.
            if (self.isAlive() && localMidnightAt(*clock) != today) self.invalidateSelf();
          },
          /*repeat=*/true));
      // A rebuild schedules its own timer, so the old one has to be cancelled here; otherwise each
      // change of date would leave one more tick running.
      ref.onDispose([tick] { tick->cancel(); });
      return today;
    },
    {.name = "currentCalendarDayProvider"});

const StreamProvider<DashboardKpis> dashboardTodayKpisProvider(
    [](Ref& ref) {
      // The midnight is turned back into a calendar day so that both bounds of the query come from
      // the same date. Watching the day provider is what moves this query on to the next day.
      const CalendarDay today = calendarDayOf(ref.watch(currentCalendarDayProvider));
      return map(ref.watch(salesRepositoryProvider)->watchSalesSummary(startOfCalendarDay(today), endOfCalendarDay(today)),
                 [](const SalesSummary& summary) { return DashboardKpis::fromSummary(summary); });
    },
    {.autoDispose = true, .name = "dashboardTodayKpisProvider"});

const StreamProvider<std::vector<SalesByDay>> dashboardHistoricalSalesProvider(
    [](Ref& ref) {
      // No start and no end means the whole history is watched, not just a recent part.
      return map(ref.watch(salesRepositoryProvider)->watchSalesByDay(std::nullopt, std::nullopt),
                 [](const std::vector<SalesDayTotal>& days) {
                   std::vector<SalesByDay> rows;
                   rows.reserve(days.size());
                   for (const SalesDayTotal& day : days) rows.push_back({day.date, day.total, day.count});
                   return rows;
                 });
    },
    {.autoDispose = true, .name = "dashboardHistoricalSalesProvider"});

const StreamProvider<std::vector<TopProductItem>> dashboardTopProductsProvider(
    [](Ref& ref) {
      const DateTime start = ref.watch(currentCalendarDayProvider);
      const DateTime end = DateTime::fromSeconds(start.secondsSinceEpoch() + kDaySeconds);
      // The limit is part of the query, and the rows are shown in the order it returns them;
      // nothing is sorted or cut here.
      return map(ref.watch(salesRepositoryProvider)->watchTopProducts(start, end, kDashboardTopProducts),
                 [](const std::vector<TopProduct>& top) {
                   std::vector<TopProductItem> rows;
                   for (const TopProduct& p : top) rows.push_back({p.productId, p.name, p.code, p.quantity, p.revenue});
                   return rows;
                 });
    },
    {.autoDispose = true, .name = "dashboardTopProductsProvider"});

std::vector<StockAlert> stockAlertsOf(const std::vector<Product>& products, const std::vector<Ingredient>& ingredients) {
  std::vector<StockAlert> alerts;
  for (const Product& p : products) {
    // The product's minimum is converted once, so the comparison and the alert use the same
    // number. A stock of 5 with a minimum of 5 raises an alert, 5.5 does not.
    const auto minimum = static_cast<double>(p.stockMin);
    if (p.stock <= minimum) alerts.push_back({p.id, p.name, p.code.value_or(""), p.stock, minimum, false});
  }
  // Ingredients follow the same rule, equality included. The last field tells them from products,
  // which matters because the id alone does not say which repository to look in.
  for (const Ingredient& i : ingredients)
    if (i.stock <= i.stockMin) alerts.push_back({i.id, i.name, i.code.value_or(""), i.stock, i.stockMin, true});
  return alerts;
}

const StreamProvider<std::vector<StockAlert>> dashboardStockAlertsProvider(
    [](Ref& ref) {
      // Both lists go through stockAlertsOf together, so a change in either one rebuilds the whole
      // alert list and keeps products ahead of ingredients.
      return combineLatest(ref.watch(productRepositoryProvider)->watchAll(),
                           ref.watch(ingredientRepositoryProvider)->watchAll(), stockAlertsOf);
    },
    {.autoDispose = true, .name = "dashboardStockAlertsProvider"});

const StreamProvider<std::int64_t> dashboardCurrenciesCountProvider(
    [](Ref& ref) {
      // The count is the length of the full list, so it follows each new list the query pushes.
      return map(ref.watch(currencyRepositoryProvider)->watchAll(),
                 [](const std::vector<Currency>& all) { return static_cast<std::int64_t>(all.size()); });
    },
    {.autoDispose = true, .name = "dashboardCurrenciesCountProvider"});

const StreamProvider<std::int64_t> dashboardProductsCountProvider(
    [](Ref& ref) {
      return map(ref.watch(productRepositoryProvider)->watchAll(),
                 [](const std::vector<Product>& all) { return static_cast<std::int64_t>(all.size()); });
    },
    {.autoDispose = true, .name = "dashboardProductsCountProvider"});

const StreamProvider<bool> dashboardIsFirstRunProvider(
    [](Ref& ref) {
      return map(ref.watch(salesRepositoryProvider)->watchSalesByDay(std::nullopt, std::nullopt),
                 [](const std::vector<SalesDayTotal>& days) {
                   // An empty history gives true, as all_of does for an empty range. The test is
                   // on the number of sales and not on the total, so a single sale of 0 already
                   // ends the first run.
                   return std::all_of(days.begin(), days.end(), [](const SalesDayTotal& d) { return d.count == 0; });
                 });
    },
    {.autoDispose = true, .name = "dashboardIsFirstRunProvider"});

// The lambda is not a coroutine itself: the repository is watched at once, and readById receives
// everything it needs by value, so nothing refers to the lambda's parameters after it returns.
const Family<FutureProvider<std::optional<Product>>, std::string> productByIdProvider(
    [](Ref ref, std::string id) { return readById<Product>(ref.watch(productRepositoryProvider), std::move(id)); });
const Family<FutureProvider<std::optional<Ingredient>>, std::string> ingredientByIdProvider(
    [](Ref ref, std::string id) { return readById<Ingredient>(ref.watch(ingredientRepositoryProvider), std::move(id)); });
const Family<FutureProvider<std::optional<Tax>>, std::string> taxByIdProvider(
    [](Ref ref, std::string id) { return readById<Tax>(ref.watch(taxRepositoryProvider), std::move(id)); });
const Family<FutureProvider<std::optional<Area>>, std::string> areaByIdProvider(
    [](Ref ref, std::string id) { return readById<Area>(ref.watch(areasRepositoryProvider), std::move(id)); });
const Family<FutureProvider<std::optional<ProductCategory>>, std::string> productCategoryByIdProvider(
    [](Ref ref, std::string id) {
      // Watching the repository provider makes the lookup run again when another repository takes
      // its place. A later edit of the category does not reach a cached result, because this is a
      // single read and not a watched query; the other lookups by id behave the same way.
      return readById<ProductCategory>(ref.watch(productCategoryRepositoryProvider), std::move(id));
    });

}  // namespace tarvex
