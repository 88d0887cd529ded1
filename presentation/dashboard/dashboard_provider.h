// SPDX-License-Identifier: MIT
#pragma once
// The dashboard's figures. The calendar day ticks once a minute and rebuilds
// today's figures when the local date changes; every other update is pushed
// by the watched queries. The stream figures are released with the last
// screen that watches them.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/async/clock.h"
#include "core/providers/provider.h"
#include "presentation/dashboard/dashboard_view_model.h"

namespace tarvex {

struct Area;
struct Ingredient;
struct Product;
struct ProductCategory;
struct Tax;

/// The clock of the day tick (a test injects its own).
extern const Provider<std::shared_ptr<Clock>> dashboardClockProvider;
/// Local midnight of today; rebuilt (with its dependants) within a minute of
/// the date changing, also when the clock is set back across midnight.
extern const Provider<DateTime> currentCalendarDayProvider;

extern const StreamProvider<DashboardKpis> dashboardTodayKpisProvider;
/// Every day with sales, oldest first.
extern const StreamProvider<std::vector<SalesByDay>> dashboardHistoricalSalesProvider;
/// Today's five products sold in the largest quantities.
extern const StreamProvider<std::vector<TopProductItem>> dashboardTopProductsProvider;
/// Products first, then ingredients, each in the repository's order.
extern const StreamProvider<std::vector<StockAlert>> dashboardStockAlertsProvider;
extern const StreamProvider<std::int64_t> dashboardCurrenciesCountProvider;
extern const StreamProvider<std::int64_t> dashboardProductsCountProvider;
/// True while the business has never sold anything.
extern const StreamProvider<bool> dashboardIsFirstRunProvider;

/// One read per id, kept until the mode's repository changes.
extern const Family<FutureProvider<std::optional<Product>>, std::string> productByIdProvider;
extern const Family<FutureProvider<std::optional<Ingredient>>, std::string> ingredientByIdProvider;
extern const Family<FutureProvider<std::optional<Tax>>, std::string> taxByIdProvider;
extern const Family<FutureProvider<std::optional<Area>>, std::string> areaByIdProvider;
extern const Family<FutureProvider<std::optional<ProductCategory>>, std::string> productCategoryByIdProvider;

/// The alerts of the two lists: stock at or below the minimum.
std::vector<StockAlert> stockAlertsOf(const std::vector<Product>& products, const std::vector<Ingredient>& ingredients);

}  // namespace tarvex
