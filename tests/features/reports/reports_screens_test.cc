// SPDX-License-Identifier: MIT
// The reports section, the recommendations and the dashboard in real
// windows over a small shop on a real database file.
#include <gtest/gtest.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>

#include "features/common/kit/async_content.h"
#include "features/common/layout/section_hub_page.h"
#include "features/common/table/sortable_data_table.h"
#include "features/common/theme/component_css.h"
#include "features/dashboard/dashboard_view.h"
#include "features/reports/inventory_stock_table.h"
#include "features/reports/recommendations_view.h"
#include "features/reports/reports_view.h"
#include "features/shell/navigation/route_pages.h"
#include "features/support/frame_wait.h"
#include "features/support/stopped_screen_clocks.h"
#include "features/support/widget_harness.h"
#include "presentation/reports/reports_fixture.h"
#include "presentation/filters/report_date_range.h"
#include "presentation/reports/inventory_stock.h"
#include "presentation/reports/reports_tabs.h"
#include "data/providers/auth_provider.h"
#include "support/database_rows.h"
#include "support/main_loop_runner.h"
#include "support/manual_clock.h"

namespace tarvex {
namespace {

using testing::localTime;
using widgettest::findByName;
using widgettest::runUntil;

// Two days of sales of café and té, one return, one expense, one product
// without sales and one at its minimum stock.
void stockTheShop(testing::ReportsShop& shop, DateTime today) {
  shop.product("cafe", "Café", 2, 5, 40, 5);
  // Stock and minimum are both 2, which is what raises the alert the dashboard test waits for
  // under the name dashboard-alert-te.
  shop.product("te", "Té", 1, 3, 2, 2);
  // No sale line below names this product, so it stays without sales.
  shop.product("hielo", "Hielo", 1, 2, 5);
  const std::int64_t day = 86400;
  // Whole days are counted back from noon, so an hour's clock change in between cannot push a sale
  // into a neighbouring day.
  const std::int64_t noon = today.secondsSinceEpoch();
  // One sale a day, s0 five days ago up to s5 today. The totals run 20, 25, 30, 35, 40, 45 and add
  // up to 195.
  for (int d = 0; d < 6; ++d) {
    const std::string id = "s" + std::to_string(d);
    shop.sale({.id = id, .total = 20.0 + 5 * d, .createdAt = DateTime::fromSeconds(noon - (5 - d) * day),
               .paymentMethod = d % 2 ? "card" : "cash", .returnedTotal = d == 5 ? 5.0 : 0.0});
    // The two lines add up to the sale's total: for s3 that is 25 of coffee and 10 of tea, 35 in
    // all. Change one and the other must follow.
    shop.line(id, "cafe", 2 + d, 10.0 + 5 * d);
    shop.line(id, "te", 3, 10);
  }
  // The same 5 is already in the returnedTotal of s5 above; the sale and its return have to agree.
  shop.saleReturn("s5", 5, DateTime::fromSeconds(noon));
  shop.expense("Rent", 30, DateTime::fromSeconds(noon - day));
}

// Reads the summary's figures first, while that tab is the one in front, then walks through the
// tabs for their pictures and ends on the recommendations.
TEST(ReportsScreens, EveryTabShowsItsFiguresAndTheSummaryMatchesTheShop) {
  installAppTheme(ThemeBrightness::light);
  // The screens run on stopped clocks and the sales are dated from the matching noon, so both
  // agree on which day is today. The shop is also declared before the view, which uses its
  // container and must be destroyed first.
  testing::ReportsShop shop{widgettest::stoppedScreenClocks()};
  stockTheShop(shop, widgettest::stoppedTodayNoon());
  auto window = std::make_unique<widgettest::TestWindow>(1280, 900);
  ProviderContainer* container = shop.container.get();
  auto view = std::make_unique<ReportsView>(*container, [container](const std::string& route) {
    return tabPage(*container, route);
  });
  window->show(*view);
  // The figures are not there as soon as the view is shown, so the reads below wait for the first
  // of them.
  ASSERT_TRUE(runUntil([&] { return findByName(*view, "summary-sales-value") != nullptr; }));
  EXPECT_EQ(widgettest::labelTextOf(*view, "summary-sales-value"), "$190.00") << "195 sold less 5 returned";
  // The return lowers the money but not the number of sales.
  EXPECT_EQ(widgettest::labelTextOf(*view, "summary-count-value"), "6");
  EXPECT_NE(findByName(*view, "summary-status-profit"), nullptr);
  const auto tabs = reportsTabs();
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    view->showTab(static_cast<int>(i));
    // The first wait lets the new tab be laid out, settling the database lets its queries finish,
    // and the second wait lays out what they brought. A picture taken earlier could show a
    // half-filled tab.
    widgettest::waitForLayout(window->window(), 4);
    testing::settleDatabase(*shop.database);
    widgettest::waitForLayout(window->window());
    widgettest::saveScreenshot(window->window(), "reports_" + tabs[i].routeName + ".png");
  }
  view->showTab(5);
  ASSERT_TRUE(runUntil([&] { return findByName(*view, "recommendations-banner") != nullptr; }))
      << "no suppliers: a high alert";
}

// Three products (one inactive) and three ingredients, one of each status
// but inactive among the ingredients, two of them coffee.
void stockTheStore(testing::ReportsShop& shop) {
  shop.product("cafe", "Café", 2, 5, 40, 5);
  shop.product("te", "Té", 1, 3, 2, 2);
  // The false makes this product inactive. It still counts among the table's six items.
  shop.product("hielo", "Hielo", 1, 2, 1, 5, false);
  // The two numbers before the unit are the stock and its minimum: milk has 3 against 2.5 and is
  // fine, ground coffee 0.5 against 1 and is low, sugar 0 and is out.
  shop.ingredient("leche", "Leche", 0.4, 3, 2.5, UnitType::l);
  shop.ingredient("molido", "Café molido", 12, 0.5, 1, UnitType::kg);
  shop.ingredient("azucar", "Azúcar", 1.2, 0, 1, UnitType::kg);
}

TEST(ReportsScreens, InventoryStockTableSearchesPicksAStatusAndKeepsItsFilterThroughAStockChange) {
  installAppTheme(ThemeBrightness::light);
  testing::ReportsShop shop{widgettest::stoppedScreenClocks()};
  stockTheStore(shop);
  ProviderContainer* container = shop.container.get();
  auto window = std::make_unique<widgettest::TestWindow>(1280, 900);
  auto railClock = std::make_shared<testing::ManualClock>();  // times the section rail's folding
  auto view = std::make_unique<ReportsView>(
      *container, [container](const std::string& route) { return tabPage(*container, route); },
      ShellHooks{.clock = railClock});
  window->show(*view);
  Gtk::Window& w = window->window();
  view->showTab(3);
  ASSERT_TRUE(runUntil([&] { return findByName(*view, "inventory-stock-rows") != nullptr; }));
  // This pointer is kept for the whole test, since a later step checks that the tab still holds
  // the very same table.
  auto* panel = dynamic_cast<InventoryStockTable*>(findByName(*view, "inventory-stock-table"));
  ASSERT_NE(panel, nullptr);
  // Reads the label anew at each call, so it can serve as a condition to wait on.
  auto count = [&] { return widgettest::labelTextOf(*panel, "inventory-stock-count"); };
  EXPECT_EQ(count(), "6 items");
  widgettest::waitForLayout(w);
  Gtk::Widget* firstRow = findByName(*panel->table(), "table-row-0");
  ASSERT_NE(firstRow, nullptr);
  EXPECT_EQ(widgettest::labelTextOf(*firstRow, "inventory-stock-quantity"), "0") << "lowest stock first: the sugar";
  Gtk::Widget& clear = *findByName(*panel, "inventory-stock-clear");
  EXPECT_FALSE(clear.get_visible()) << "no filter yet";

  auto* search = dynamic_cast<Gtk::Entry*>(findByName(*panel, "inventory-stock-search"));
  ASSERT_NE(search, nullptr);
  // The keys are sent to the window, so the field needs the focus before they are typed. The focus
  // is checked again after the stock change.
  search->grab_focus();
  // Typed without the accent, it must find both "Café" and "Café molido".
  widgettest::typeText(w, "cafe");
  ASSERT_TRUE(runUntil([&] { return count() == "2 items"; })) << count();
  auto* status = dynamic_cast<Gtk::ComboBoxText*>(findByName(*panel, "inventory-stock-status"));
  ASSERT_NE(status, nullptr);
  // The list's ids are the filter's enum values written as numbers. The status narrows the search
  // and does not replace it: Café has 40 against a minimum of 5, so only the ground coffee is
  // left.
  status->set_active_id(std::to_string(static_cast<int>(InventoryStockStatusFilter::lowStock)));
  ASSERT_TRUE(runUntil([&] { return count() == "1 item"; })) << count();
  // Stops the test if the list is empty, because front() on an empty list is undefined.
  ASSERT_EQ(panel->table()->model().items().size(), 1u);
  EXPECT_EQ(panel->table()->model().items().front().id, "molido");
  EXPECT_TRUE(clear.get_visible());
  widgettest::waitForLayout(w, 4);
  testing::settleDatabase(*shop.database);
  widgettest::waitForLayout(w);
  widgettest::saveScreenshot(w, "reports-inventory-stock.png");

  // A purchase elsewhere: the ground coffee is stocked again and leaves the
  // low-stock list, while the tab redraws its figures around the same table.
  testing::runUntilComplete(
      shop.database->customUpdate("UPDATE ingredients SET stock = 8 WHERE id = 'molido'", {}, {"ingredients"}));
  // Both filters still apply: the ground coffee now has 8 against a minimum of 1, and Café was not
  // low before, so nothing matches.
  ASSERT_TRUE(runUntil([&] { return count() == "0 items"; })) << count();
  auto* content = widgettest::findAs<AsyncContent>(*panel, "inventory-stock-content");
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content->face(), "empty");
  // Had the redraw built a new table, the typed text, the chosen status and the focus would have
  // gone with the old one.
  EXPECT_EQ(dynamic_cast<InventoryStockTable*>(findByName(*view, "inventory-stock-table")), panel);
  EXPECT_EQ(search->get_text(), "cafe");
  EXPECT_TRUE(runUntil([&] { return search->has_focus(); })) << "the field keeps the focus through the tab's redraw";

  // One click has to undo both filters and then hide the button, which shows only while something
  // is filtered.
  widgettest::clickCentre(clear);
  ASSERT_TRUE(runUntil([&] { return count() == "6 items"; })) << count();
  EXPECT_EQ(search->get_text(), "");
  EXPECT_EQ(status->get_active_id(), std::to_string(static_cast<int>(InventoryStockStatusFilter::all)));
  EXPECT_FALSE(clear.get_visible());

  // Below 800 the search takes a row of its own, the lists the next one.
  auto* type = findByName(*panel, "inventory-stock-type");
  // True when the type list starts at or under the search field's bottom edge; side by side, it
  // starts higher than that.
  auto below = [&] {
    return widgettest::allocationInWindow(*type).get_y() >=
           widgettest::allocationInWindow(*search).get_y() + search->get_allocated_height();
  };
  EXPECT_FALSE(below()) << "one row at 1280";
  window->resize(760, 900);
  // The new width reaches the panel only after a layout, so the width and the positions are waited
  // for together.
  EXPECT_TRUE(runUntil([&] { return panel->get_allocated_width() < 800 && below(); }));
  EXPECT_EQ(panel->get_allocated_height(), 560) << "still 600 wide or more";
  // Clearing removed the search, so this status works on all six items: only the sugar has 0,
  // while the inactive ice still has 1.
  status->set_active_id(std::to_string(static_cast<int>(InventoryStockStatusFilter::outOfStock)));
  ASSERT_TRUE(runUntil([&] { return count() == "1 item"; })) << count();
  railClock->advance(std::chrono::seconds(1));  // the rail has folded
  widgettest::waitForLayout(w, 4);
  widgettest::saveScreenshot(w, "reports-inventory-stock-narrow.png");
}

TEST(DashboardScreen, WelcomeCardUntilTheFirstSaleAndEveryWidth) {
  // Each theme gets a shop of its own, because the welcome shows only while there are no sales and
  // the body adds some halfway.
  for (ThemeBrightness brightness : {ThemeBrightness::light, ThemeBrightness::dark}) {
    installAppTheme(brightness);
    testing::ReportsShop shop{widgettest::stoppedScreenClocks()};
    // The greeting takes its name from the signed-in user, so this comes before the view is built.
    shop.container->read(authProvider.notifier())->setSignedInUser(UserViewModel{.id = "ana", .name = "Ana"});
    auto window = std::make_unique<widgettest::TestWindow>(1280, 900);
    auto view = std::make_unique<DashboardView>(*shop.container);
    window->show(*view);
    ASSERT_TRUE(runUntil([&] { return findByName(*view, "dashboard-welcome") != nullptr; }));
    EXPECT_EQ(widgettest::labelTextOf(*view, "dashboard-welcome-greeting"), "Welcome, Ana");
    EXPECT_EQ(widgettest::labelTextOf(*view, "dashboard-welcome-progress"), "0/3");
    // The shop is filled while the dashboard is already open, so the welcome has to leave by
    // itself, without the view being built again.
    stockTheShop(shop, widgettest::stoppedTodayNoon());
    ASSERT_TRUE(runUntil([&] { return findByName(*view, "dashboard-welcome") == nullptr; }))
        << "the first sale ends the welcome";
    ASSERT_TRUE(runUntil([&] { return findByName(*view, "dashboard-alert-te") != nullptr; }));
    const char* theme = brightness == ThemeBrightness::light ? "light" : "dark";
    // The widths lie on both sides of 1024, where the wide layout starts: 720 is below it, 1100
    // and 1800 above.
    for (const auto& [width, name] : {std::pair{720, "narrow"}, std::pair{1100, "medium"}, std::pair{1800, "wide"}}) {
      window->resize(width, 900);
      widgettest::waitForLayout(window->window(), 4);
      testing::settleDatabase(*shop.database);
      widgettest::waitForLayout(window->window());
      EXPECT_EQ(view->isWide(), width >= 1024) << width;
      widgettest::saveScreenshot(window->window(), std::string("dashboard_") + name + "_" + theme + ".png");
    }
  }
}

}  // namespace
}  // namespace tarvex
