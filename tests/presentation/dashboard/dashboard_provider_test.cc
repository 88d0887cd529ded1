// SPDX-License-Identifier: MIT
// The dashboard's figures over a real database file, with a clock the test
// moves: today's figures start afresh within a tick of midnight.
#include "presentation/dashboard/dashboard_provider.h"

#include <gtest/gtest.h>

#include "data/tables/ingredients.h"
#include "presentation/dashboard/onboarding_progress.h"
#include "presentation/reports/reports_fixture.h"
#include "support/database_rows.h"
#include "support/manual_clock.h"

namespace tarvex {
namespace {

using testing::localTime;

// Runs the dashboard's providers against a real database while the test decides what time it is.
// Sales, products and ingredients are written through the shop fixture, and the providers are then
// read until they reflect the change, because updates arrive asynchronously. Moving the manual
// clock past midnight changes the calendar day, which the figures for today depend on. The helper
// turns a local moment into the clock's time point by way of microseconds since the epoch.
Clock::TimePoint at(DateTime moment) {
  return Clock::TimePoint(std::chrono::microseconds(moment.microsecondsSinceEpoch()));
}

class DashboardProviderTest : public ::testing::Test {
 protected:
  // Thirty seconds before midnight, so that one minute's advance crosses into the next day. It is
  // declared before shop, whose override hands out this same clock and so must find it already
  // built.
  std::shared_ptr<testing::ManualClock> clock =
      std::make_shared<testing::ManualClock>(at(localTime(2024, 5, 6, 23, 59, 30)));
  testing::ReportsShop shop{{dashboardClockProvider.overrideWith([this](Ref&) -> std::shared_ptr<Clock> { return clock; })}};
};

TEST_F(DashboardProviderTest, PastMidnightTodayStartsAfreshWithinItsTick) {
  shop.product("cafe", "Café", 2, 5, 10);
  // Net of the return this sale is 12 - 2 = 10, while the cash method keeps 12.
  shop.sale({.id = "late", .total = 12, .createdAt = localTime(2024, 5, 6, 23, 0), .returnedTotal = 2});
  shop.line("late", "cafe", 2, 12);
  EXPECT_EQ(shop.until(dashboardTodayKpisProvider, [](const DashboardKpis& k) { return k.salesCount == 1; }),
            (DashboardKpis{.totalSales = 10, .salesCount = 1, .byMethod = {{"cash", 12}}}))
      << "net of the return, while the method keeps the gross total";
  EXPECT_EQ(shop.until(dashboardTopProductsProvider, [](const auto& top) { return top.size() == 1; })[0].quantity, 2);

  clock->advance(std::chrono::seconds(60));  // 00:00:30 of the 7th: the tick notices the new day
  EXPECT_EQ(shop.container->read(currentCalendarDayProvider), localTime(2024, 5, 7));
  // The day has already changed, but the figures are recomputed from the database later, so the
  // test waits for the count to fall to 0.
  EXPECT_EQ(shop.until(dashboardTodayKpisProvider, [](const DashboardKpis& k) { return k.salesCount == 0; }),
            DashboardKpis{});
  EXPECT_TRUE(shop.until(dashboardTopProductsProvider, [](const auto& top) { return top.empty(); }).empty());
  const auto history = shop.settled(dashboardHistoricalSalesProvider).value();
  ASSERT_EQ(history.size(), 1u) << "yesterday stays the history's last day";

  // Twenty seconds past midnight, before the clock's 00:00:30 and on the new day. The total of 4
  // shows that yesterday's 10 is not carried over.
  shop.sale({.id = "first-of-the-7th", .total = 4, .createdAt = localTime(2024, 5, 7, 0, 0, 20)});
  EXPECT_EQ(shop.until(dashboardTodayKpisProvider, [](const DashboardKpis& k) { return k.salesCount == 1; }).totalSales,
            4);
}

TEST_F(DashboardProviderTest, FirstRunEndsWithTheFirstSale) {
  EXPECT_TRUE(shop.settled(dashboardIsFirstRunProvider).value());
  EXPECT_TRUE(shop.settled(dashboardHistoricalSalesProvider).value().empty());
  shop.sale({.id = "s1", .total = 4, .createdAt = localTime(2024, 5, 6, 9)});
  // The earlier reading said true, so this waits for the new sale to reach the provider instead of
  // taking the first value.
  EXPECT_FALSE(shop.until(dashboardIsFirstRunProvider, [](bool first) { return !first; }));
}

TEST_F(DashboardProviderTest, StockAlertsTakeProductsThenIngredientsAtOrBelowTheirMinimum) {
  shop.product("at-min", "At min", 1, 2, 5, 5);
  shop.product("above", "Above", 1, 2, 5.5, 5);
  shop.product("negative", "Negative", 1, 2, -1, 0);
  // Switches the product off directly in the table, to show that being inactive does not take it
  // out of the alerts.
  testing::execOn(*shop.database, "UPDATE products SET active = 0 WHERE id = 'at-min'");
  testing::runUntilComplete(shop.database->ingredients().insert(IngredientsCompanion::insert(
      "Harina", 1.0, 0.25, 1.0, UnitType::kg, {.id = std::string("flour")})));
  // The rows were written one after another, so shorter lists may be seen first; the wait ends
  // when all three alerts are there.
  const auto alerts = shop.until(dashboardStockAlertsProvider, [](const auto& a) { return a.size() == 3; });
  std::vector<std::pair<std::string, bool>> shown;
  for (const StockAlert& alert : alerts) shown.emplace_back(alert.id, alert.isIngredient);
  // The lines below take the first two entries and then the third, which needs exactly this size.
  ASSERT_EQ(shown.size(), 3u);
  using Alerts = std::set<std::pair<std::string, bool>>;
  // Compared as a set, because the order of the two products among themselves is not part of the
  // rule.
  const Alerts products(shown.begin(), shown.begin() + 2);
  const Alerts expected{{"negative", false}, {"at-min", false}};
  EXPECT_EQ(products, expected) << "an inactive product at its minimum is an alert, one half a unit above is not";
  const std::pair<std::string, bool> flour{"flour", true};
  EXPECT_EQ(shown[2], flour) << "ingredients after the products";
}

TEST_F(DashboardProviderTest, ALookUpByIdKeepsItsFirstReading) {
  shop.product("cafe", "Café", 2, 5, 10);
  // Held through both readings, so the second one asks the same living lookup and not one started
  // afresh after the update.
  auto keep = shop.container->listen(productByIdProvider("cafe"), [](const auto&) {});
  const auto first = shop.settled(productByIdProvider("cafe"));
  // Two things are checked: the lookup finished without an error, and the optional inside it holds
  // a product.
  ASSERT_TRUE(first.hasValue() && first.value());
  testing::execOn(*shop.database, "UPDATE products SET name = 'Café doble' WHERE id = 'cafe'");
  // The table already says 'Café doble'; the lookup does not follow later changes to the row.
  EXPECT_EQ(shop.settled(productByIdProvider("cafe")).value()->name, "Café");
  const auto missing = shop.settled(productByIdProvider("gone"));
  ASSERT_TRUE(missing.hasValue());
  EXPECT_FALSE(missing.value()) << "a missing row is an empty result, not an error";
}

TEST(OnboardingProgress, VisitsCountWhileNoScreenWatches) {
  testing::ReportsShop shop;
  // Marked with nobody listening, so after the idle below the visit survives only if the progress
  // is kept without a listener.
  shop.container->read(onboardingProgressProvider.notifier())->markVisited(OnboardingPage::currencies);
  testing::drainPending();  // idle: an auto-released holder would go here
  {
    // Limited to this block, so the second visit is made while a listener exists and is read after
    // that listener has gone.
    auto watch = shop.container->listen(onboardingProgressProvider, [](const auto&) {});
    shop.container->read(onboardingProgressProvider.notifier())->markVisited(OnboardingPage::paymentMethods);
  }
  testing::drainPending();
  EXPECT_EQ(shop.container->read(onboardingProgressProvider),
            (std::set<OnboardingPage>{OnboardingPage::currencies, OnboardingPage::paymentMethods}));
}

}  // namespace
}  // namespace tarvex
