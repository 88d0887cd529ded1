// SPDX-License-Identifier: MIT
// The reports section, the recommendations and the dashboard in real
// windows over a small shop on a real database file.
#include <gtest/gtest.h>

#include "features/common/layout/section_hub_page.h"
#include "features/common/theme/component_css.h"
#include "features/dashboard/dashboard_view.h"
#include "features/reports/recommendations_view.h"
#include "features/reports/reports_view.h"
#include "features/shell/navigation/route_pages.h"
#include "features/support/frame_wait.h"
#include "features/support/widget_harness.h"
#include "presentation/reports/reports_fixture.h"
#include "presentation/filters/report_date_range.h"
#include "presentation/reports/reports_tabs.h"
#include "data/providers/auth_provider.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

using testing::localTime;
using widgettest::findByName;
using widgettest::runUntil;

// Two days of sales of café and té, one return, one expense, one product
// without sales and one at its minimum stock.
void stockTheShop(testing::ReportsShop& shop, DateTime today) {
  shop.product("cafe", "Café", 2, 5, 40, 5);
  shop.product("te", "Té", 1, 3, 2, 2);
  shop.product("hielo", "Hielo", 1, 2, 5);
  const std::int64_t day = 86400;
  const std::int64_t noon = today.secondsSinceEpoch();
  for (int d = 0; d < 6; ++d) {
    const std::string id = "s" + std::to_string(d);
    shop.sale({.id = id, .total = 20.0 + 5 * d, .createdAt = DateTime::fromSeconds(noon - (5 - d) * day),
               .paymentMethod = d % 2 ? "card" : "cash", .returnedTotal = d == 5 ? 5.0 : 0.0});
    shop.line(id, "cafe", 2 + d, 10.0 + 5 * d);
    shop.line(id, "te", 3, 10);
  }
  shop.saleReturn("s5", 5, DateTime::fromSeconds(noon));
  shop.expense("Rent", 30, DateTime::fromSeconds(noon - day));
}

DateTime todayNoon() {
  const CalendarDay day = calendarDayOf(DateTime::now());
  return DateTime::fromSeconds(startOfCalendarDay(day).secondsSinceEpoch() + 12 * 3600);
}

TEST(ReportsScreens, EveryTabShowsItsFiguresAndTheSummaryMatchesTheShop) {
  installAppTheme(ThemeBrightness::light);
  testing::ReportsShop shop;
  stockTheShop(shop, todayNoon());
  auto window = std::make_unique<widgettest::TestWindow>(1280, 900);
  ProviderContainer* container = shop.container.get();
  auto view = std::make_unique<ReportsView>(*container, [container](const std::string& route) {
    return tabPage(*container, route);
  });
  window->show(*view);
  ASSERT_TRUE(runUntil([&] { return findByName(*view, "summary-sales-value") != nullptr; }, std::chrono::seconds(20)));
  EXPECT_EQ(widgettest::labelTextOf(*view, "summary-sales-value"), "$190.00") << "195 sold less 5 returned";
  EXPECT_EQ(widgettest::labelTextOf(*view, "summary-count-value"), "6");
  EXPECT_NE(findByName(*view, "summary-status-profit"), nullptr);
  const auto tabs = reportsTabs();
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    view->showTab(static_cast<int>(i));
    widgettest::waitForLayout(window->window(), 4);
    testing::runFor(std::chrono::milliseconds(300));
    widgettest::waitForLayout(window->window());
    widgettest::saveScreenshot(window->window(), "reports_" + tabs[i].routeName + ".png");
  }
  view->showTab(5);
  ASSERT_TRUE(runUntil([&] { return findByName(*view, "recommendations-banner") != nullptr; }, std::chrono::seconds(20)))
      << "no suppliers: a high alert";
}

TEST(DashboardScreen, WelcomeCardUntilTheFirstSaleAndEveryWidth) {
  for (ThemeBrightness brightness : {ThemeBrightness::light, ThemeBrightness::dark}) {
    installAppTheme(brightness);
    testing::ReportsShop shop;
    shop.container->read(authProvider.notifier())->setSignedInUser(UserViewModel{.id = "ana", .name = "Ana"});
    auto window = std::make_unique<widgettest::TestWindow>(1280, 900);
    auto view = std::make_unique<DashboardView>(*shop.container);
    window->show(*view);
    ASSERT_TRUE(runUntil([&] { return findByName(*view, "dashboard-welcome") != nullptr; }, std::chrono::seconds(20)));
    EXPECT_EQ(widgettest::labelTextOf(*view, "dashboard-welcome-greeting"), "Welcome, Ana");
    EXPECT_EQ(widgettest::labelTextOf(*view, "dashboard-welcome-progress"), "0/3");
    stockTheShop(shop, todayNoon());
    ASSERT_TRUE(runUntil([&] { return findByName(*view, "dashboard-welcome") == nullptr; }, std::chrono::seconds(20)))
        << "the first sale ends the welcome";
    ASSERT_TRUE(runUntil([&] { return findByName(*view, "dashboard-alert-te") != nullptr; }, std::chrono::seconds(20)));
    const char* theme = brightness == ThemeBrightness::light ? "light" : "dark";
    for (const auto& [width, name] : {std::pair{720, "narrow"}, std::pair{1100, "medium"}, std::pair{1800, "wide"}}) {
      window->resize(width, 900);
      widgettest::waitForLayout(window->window(), 4);
      testing::runFor(std::chrono::milliseconds(200));
      widgettest::waitForLayout(window->window());
      EXPECT_EQ(view->isWide(), width >= 1024) << width;
      widgettest::saveScreenshot(window->window(), std::string("dashboard_") + name + "_" + theme + ".png");
    }
  }
}

}  // namespace
}  // namespace tarvex
