// SPDX-License-Identifier: MIT
// The dashboard in a real window over a small shop on a real database file:
// the best sellers and stock alerts open their details (a deleted product
// says it is gone), the layout follows the width, and the welcome card leads
// through the set-up until the first sale.
#include <gtest/gtest.h>
#include <gtkmm/label.h>

#include <ctime>

#include "data/providers/auth_provider.h"
#include "features/common/theme/component_css.h"
#include "data/tables/currencies.h"
#include "features/dashboard/dashboard_view.h"
#include "features/dashboard/stock_alerts_banner.h"
#include "features/dashboard/welcome_hero_card.h"
#include "features/support/frame_wait.h"
#include "features/support/stopped_screen_clocks.h"
#include "features/support/widget_harness.h"
#include "presentation/dashboard/onboarding_progress.h"
#include "presentation/working_turn/current_working_turn.h"
#include "presentation/theme/argb_colour.h"
#include "presentation/theme/theme_tokens.h"
#include "presentation/reports/reports_fixture.h"
#include "support/database_rows.h"

namespace tarvex {
namespace {

using widgettest::findByName;
using widgettest::labelTextOf;
using widgettest::runUntil;
using namespace std::chrono_literals;

// The hour of the screens' stopped day.
DateTime todayAt(int hour) {
  // Offsets from noon in whole hours: 9 gives noon minus 10,800 seconds. The base is the stopped
  // clock's day, so the sales below fall on the day the screen takes for today, whatever the
  // machine's date is.
  return DateTime::fromSeconds(widgettest::stoppedTodayNoon().secondsSinceEpoch() + (hour - 12) * 3600);
}

/// Café sold most today, then a product deleted since, then té; té sits at
/// its minimum, flour below its own.
void stockTheShop(testing::ReportsShop& shop) {
  // The figures after the name are buying price, selling price, stock and minimum stock. Té has 2
  // in stock against a minimum of 2, which the first test relies on to see an alert at exactly the
  // minimum.
  shop.product("cafe", "Café", 2, 5, 40, 5);
  shop.product("te", "Té", 1, 3, 2, 2);
  shop.product("gone", "Galleta", 1, 2, 10);
  // Flour holds 2.5 against a minimum of 5, so it raises an alert as an ingredient, and its
  // fraction shows how the detail dialog formats such a stock.
  testing::execOn(*shop.database,
                  "INSERT INTO ingredients (id, name, unitary_price_buy, stock, stock_min, unit, created_at) "
                  "VALUES ('flour', 'Harina', 1.5, 2.5, 5, 'kg', 0)");
  testing::execOn(*shop.database, "INSERT INTO taxes (id, name, rate, is_active, created_at) VALUES ('iva', 'IVA', 16, 1, 0)");
  testing::execOn(*shop.database, "INSERT INTO areas (id, name, active, created_at) VALUES ('bar', 'Barra', 1, 0)");
  // Té gets a tax and an area but no category. The first test expects the detail dialog to show
  // the first two as cells and to leave the third out altogether.
  testing::execOn(*shop.database, "UPDATE products SET tax_id = 'iva', area_id = 'bar', description = 'Infusión' "
                                  "WHERE id = 'te'");
  // The shares by payment method follow these totals, not the sale lines: 60 in cash, 20 by card
  // with 4 returned, so today's net is 60 + 20 - 4 = 76.
  shop.sale({.id = "s1", .total = 60, .createdAt = todayAt(9), .paymentMethod = "cash"});
  // Over both sales café reaches 6 + 4 = 10 units, the deleted product 4 and té 2. That fixes
  // their rows in the best sellers at 0, 1 and 2.
  shop.line("s1", "cafe", 6, 30);
  shop.line("s1", "gone", 4, 8);
  shop.line("s1", "te", 2, 6);
  shop.sale({.id = "s2", .total = 20, .createdAt = todayAt(10), .paymentMethod = "card", .returnedTotal = 4});
  shop.line("s2", "cafe", 4, 20);
  // The deletion has to come last, because the sale lines above are written while the product
  // still exists. Its sales stay behind without a product, which is the case the best sellers must
  // cope with.
  testing::execOn(*shop.database, "DELETE FROM products WHERE id = 'gone'");
}

// One dashboard in its own window. Members are built in the order they are declared and destroyed
// in reverse, so the view goes before the window that shows it. The shop is only referred to and
// must outlive the screen.
struct Screen {
  explicit Screen(testing::ReportsShop& shop, int width = 1280, int height = 900,
                  std::function<void(const std::string&)> navigate = {})
      : shop(shop), window(width, height), view(*shop.container, std::move(navigate)) {
    window.show(view);
  }
  Gtk::Widget& root() { return window.window(); }
  // Laid out, with every reading the screen asked for delivered and drawn.
  void settle() {
    // The first wait lets a new or resized view lay itself out and ask for its data, and the last
    // one draws what the database then delivered. With the last left out, a picture could show the
    // screen before its rows.
    widgettest::waitForLayout(window.window(), 4);
    testing::settleDatabase(*shop.database);
    widgettest::waitForLayout(window.window());
  }
  testing::ReportsShop& shop;
  widgettest::TestWindow window;
  DashboardView view;
};

// Goes through three dialogs in turn: a best seller whose product is gone, a product at its
// minimum stock and an ingredient below it. Each is opened by a real click on its row and closed
// again before the next.
TEST(DashboardScreen, BestSellersAndAlertsOpenTheirDetailsAndADeletedProductSaysItIsGone) {
  installAppTheme(ThemeBrightness::light);
  testing::ReportsShop shop{widgettest::stoppedScreenClocks()};
  stockTheShop(shop);
  Screen screen(shop);
  // Row 2 is the last of the three products sold, so its presence shows the list has loaded. The
  // check is an ASSERT because later lines dereference the rows they look up.
  ASSERT_TRUE(runUntil([&] { return findByName(screen.view, "dashboard-top-product-2") != nullptr; }));
  EXPECT_EQ(labelTextOf(screen.view, "dashboard-top-product-0-name"), "Café");
  EXPECT_EQ(labelTextOf(screen.view, "dashboard-top-quantity-0"), "10 u.");
  // The row keeps its place and its 4 units although the product is deleted. The stored name,
  // Galleta, is no longer available, so a fixed text stands in for it and a dash for its code.
  EXPECT_EQ(labelTextOf(screen.view, "dashboard-top-product-1-name"), "Producto eliminado");
  EXPECT_EQ(labelTextOf(screen.view, "dashboard-top-product-1-code"), "-");
  EXPECT_EQ(labelTextOf(screen.view, "dashboard-top-count"), "3");
  // 60 / 76 gives 78.9%. The card share below is 20 / 76 = 26.3%: the returned 4 lowers the net
  // that both are divided by, but not the card's own 20, so the two add up to more than 100%.
  EXPECT_TRUE(runUntil([&] { return labelTextOf(screen.view, "dashboard-method-cash-share") == "78.9%"; }))
      << "60 of today's net 76: " << labelTextOf(screen.view, "dashboard-method-cash-share");
  EXPECT_EQ(labelTextOf(screen.view, "dashboard-method-card-share"), "26.3%");
  screen.settle();
  widgettest::saveScreenshot(screen.window.window(), "dashboard_detail_lists.png");

  // The deleted product: its dialog is titled by the row and finds nothing.
  widgettest::clickCentre(*findByName(screen.view, "dashboard-top-product-1"));
  Gtk::Widget& missing = widgettest::waitUntilShown(screen.root(), "dashboard-detail-not-found-text");
  EXPECT_EQ(labelTextOf(screen.root(), "dialog-title"), "Producto eliminado");
  EXPECT_EQ(labelTextOf(screen.root(), "dialog-subtitle"), "Product information");
  EXPECT_EQ(dynamic_cast<Gtk::Label&>(missing).get_text(), "Product not found: ")
      << "the sale lines of a deleted product keep no id";
  screen.settle();
  widgettest::saveScreenshot(screen.window.window(), "dashboard_detail_deleted_product.png");
  widgettest::clickCentre(*findByName(screen.root(), "dialog-close"));
  // The old dialog must have left the window first, since the lookups below start at the window's
  // root and would otherwise find its cells and its close button.
  ASSERT_TRUE(runUntil([&] { return findByName(screen.root(), "dialog-card") == nullptr; }));

  // Té, at exactly its minimum, from the alerts table: every cell it has, the stock in the error colour.
  widgettest::clickCentre(*findByName(screen.view, "dashboard-alert-te"));
  widgettest::waitUntilShown(screen.root(), "dashboard-detail-tax");
  // The cell can be there before the tax itself has been read, so its text is waited for
  // separately. It joins the tax's name and its rate of 16, written with two decimals.
  ASSERT_TRUE(runUntil([&] { return labelTextOf(screen.root(), "dashboard-detail-tax-value") == "IVA (16.00%)"; }))
      << labelTextOf(screen.root(), "dashboard-detail-tax-value");
  EXPECT_TRUE(runUntil([&] { return labelTextOf(screen.root(), "dashboard-detail-area-value") == "Barra"; }));
  EXPECT_EQ(findByName(screen.root(), "dashboard-detail-category"), nullptr) << "no category, no cell";
  // Each cell names its value label detail-cell-value, so the label has to be looked up inside its
  // own cell. A search from the root could return the value of another one.
  EXPECT_EQ(labelTextOf(*findByName(screen.root(), "dashboard-detail-sell"), "detail-cell-value"), "$3.00");
  Gtk::Widget* stock = findByName(*findByName(screen.root(), "dashboard-detail-stock"), "detail-cell-value");
  ASSERT_NE(stock, nullptr);
  EXPECT_EQ(dynamic_cast<Gtk::Label*>(stock)->get_text(), "2");
  // The colour is read from the style GTK has resolved for the label's present state, so this
  // checks what the theme's CSS really gives and not merely which class was set.
  const Gdk::RGBA colour = stock->get_style_context()->get_color(stock->get_state_flags());
  const Argb error = themeColour("error", ThemeBrightness::light);
  // Argb channels run from 0 to 255 and GDK's from 0 to 1, hence the division. Only red is
  // compared, and the tolerance of 0.01 is about two and a half steps of 255.
  EXPECT_NEAR(colour.get_red(), redOf(error) / 255.0, 0.01) << "at its minimum: the error colour";
  screen.settle();
  widgettest::saveScreenshot(screen.window.window(), "dashboard_detail_product.png");
  widgettest::clickCentre(*findByName(screen.root(), "dialog-close"));
  ASSERT_TRUE(runUntil([&] { return findByName(screen.root(), "dialog-card") == nullptr; }));

  // The ingredient: its own dialog, its stock by the stock rule.
  widgettest::clickCentre(*findByName(screen.view, "dashboard-alert-flour"));
  widgettest::waitUntilShown(screen.root(), "dashboard-detail-unit");
  EXPECT_EQ(labelTextOf(screen.root(), "dialog-subtitle"), "Ingredient information");
  EXPECT_EQ(labelTextOf(*findByName(screen.root(), "dashboard-detail-unit"), "detail-cell-value"), "kg");
  // An ingredient's 2.5 is written with two decimals, while té's whole stock above reads plainly
  // as 2.
  EXPECT_EQ(labelTextOf(*findByName(screen.root(), "dashboard-detail-stock"), "detail-cell-value"), "2.50");
  widgettest::clickCentre(*findByName(screen.root(), "dialog-close"));
  ASSERT_TRUE(runUntil([&] { return findByName(screen.root(), "dialog-card") == nullptr; }));
}

TEST(DashboardScreen, LayoutFollowsTheAvailableWidth) {
  // Each theme gets a new shop and a new screen. The currency added further down therefore does
  // not carry over, and the second round starts again from the layout for one currency.
  for (ThemeBrightness brightness : {ThemeBrightness::light, ThemeBrightness::dark}) {
    installAppTheme(brightness);
    testing::ReportsShop shop{widgettest::stoppedScreenClocks()};
    stockTheShop(shop);
    Screen screen(shop);
    ASSERT_TRUE(runUntil([&] { return findByName(screen.view, "dashboard-alert-te") != nullptr; }));
    const char* theme = brightness == ThemeBrightness::light ? "light" : "dark";
    // One currency: the best sellers alone across the width.
    ASSERT_TRUE(runUntil([&] { return findByName(screen.view, "dashboard-tables") != nullptr; }));
    EXPECT_EQ(findByName(screen.view, "dashboard-tables-row"), nullptr);
    // The currency is added while the screen is open. The view has to notice the change by itself
    // and put the rates beside the best sellers, without being built again by the test.
    testing::runUntilComplete(shop.database->currencies().insert(
        CurrenciesCompanion::insert("VES", "Bolívar", {.id = std::string("ves"), .exchangeRate = 0.025})));
    ASSERT_TRUE(runUntil([&] { return findByName(screen.view, "dashboard-tables-row") != nullptr; }));

    // The widths sit on both sides of the limits: 1024 is wide and 1023 is not, yet 1023 still
    // shows the alerts as a table, which 599 no longer does because that needs 600.
    for (const auto& [width, name] :
         {std::pair{1800, "wide"}, std::pair{1024, "1024"}, std::pair{1023, "1023"}, std::pair{599, "599"}}) {
      screen.window.resize(width, 900);
      screen.settle();
      // The view fills the window: its own width is the available one.
      EXPECT_EQ(screen.view.isWide(), width >= 1024) << width;
      // The banner is looked up again at each width, so no pointer is kept from a layout that the
      // resize may have replaced.
      auto* banner = dynamic_cast<StockAlertsBanner*>(findByName(screen.view, "dashboard-alerts"));
      ASSERT_NE(banner, nullptr);
      EXPECT_EQ(banner->showsTable(), width >= 600) << width;
      if (width < 1024) {
        Gtk::Widget* rates = findByName(screen.view, "currency-rates-card");
        Gtk::Widget* top = findByName(screen.view, "dashboard-top-products");
        ASSERT_TRUE(rates != nullptr && top != nullptr);
        EXPECT_LT(widgettest::allocationInWindow(*rates).get_y(), widgettest::allocationInWindow(*top).get_y())
            << "narrow: the rates over the best sellers";
      } else {
        Gtk::Widget& row = *findByName(screen.view, "dashboard-tables-row");
        Gtk::Widget& rates = *findByName(row, "currency-rates-card");
        Gtk::Widget& top = *findByName(row, "dashboard-top-products");
        // Both rectangles are in window coordinates, so they can be compared even if the cards
        // have different parents.
        const auto a = widgettest::allocationInWindow(top);
        const auto b = widgettest::allocationInWindow(rates);
        EXPECT_EQ(a.get_y() + a.get_height(), b.get_y() + b.get_height()) << "level at the bottom";
        // Widths are whole pixels, so the ratio of 3 to 2 is rarely met exactly and may be off by
        // 0.02.
        EXPECT_NEAR(static_cast<double>(a.get_width()) / b.get_width(), 1.5, 0.02) << "3 parts to 2";
      }
      // Of the four widths only 1800 exceeds the column's limit of 1400. Less its border the
      // column measures 1368, and its middle should lie near 900, half the window.
      if (width == 1800) {
        const auto column = widgettest::allocationInWindow(*findByName(screen.view, "dashboard-today"));
        EXPECT_EQ(column.get_width(), 1400 - 32) << "the column is 1400 wide less its border";
        EXPECT_NEAR(column.get_x() + column.get_width() / 2.0, 900, 8) << "centred";
      }
      widgettest::saveScreenshot(screen.window.window(), std::string("dashboard_layout_") + name + "_" + theme + ".png");
    }
  }
}

TEST(DashboardScreen, WelcomeCardLeadsThroughTheSetUpUntilTheFirstSale) {
  installAppTheme(ThemeBrightness::light);
  testing::ReportsShop shop{widgettest::stoppedScreenClocks()};
  // Step 3 behaves differently with and without an open turn. Ending the fixture's turn here makes
  // the first click on that step take the path without one.
  testing::execOn(*shop.database, "UPDATE working_turns SET end_time = 1714600000");  // the shop's turn closed
  shop.container->read(authProvider.notifier())->setSignedInUser(UserViewModel{.id = "ana", .name = "Ana"});
  std::vector<std::string> visited;
  // The callback keeps a reference to the list of visited routes, which is declared before the
  // screen and so outlives it.
  Screen screen(shop, 1280, 900, [&](const std::string& route) { visited.push_back(route); });
  ASSERT_TRUE(runUntil([&] { return findByName(screen.view, "dashboard-welcome") != nullptr; }));
  EXPECT_EQ(labelTextOf(screen.view, "dashboard-welcome-greeting"), "Welcome, Ana");
  EXPECT_EQ(labelTextOf(screen.view, "dashboard-welcome-progress"), "0/3");
  EXPECT_EQ(findByName(screen.view, "dashboard-trend"), nullptr) << "no trend before the first sale";
  // Before the first sale the net to divide by is 0, and the share must still come out as a plain
  // 0.0%.
  EXPECT_EQ(labelTextOf(screen.view, "dashboard-method-cash-share"), "0.0%");
  EXPECT_NE(findByName(screen.view, "dashboard-top-empty"), nullptr);

  shop.product("cafe", "Café", 2, 5, 40, 5);
  auto progress = shop.container->read(onboardingProgressProvider.notifier());
  // The product completes step 1. Step 2 needs both the currencies and the payment methods opened,
  // so after this visit the count is 1 of 3, and the second visit below makes it 2.
  progress->markVisited(OnboardingPage::currencies);
  ASSERT_TRUE(runUntil([&] { return labelTextOf(screen.view, "dashboard-welcome-progress") == "1/3"; }))
      << "only the currencies opened: step 2 still pending";
  progress->markVisited(OnboardingPage::paymentMethods);
  ASSERT_TRUE(runUntil([&] { return labelTextOf(screen.view, "dashboard-welcome-progress") == "2/3"; }));
  auto* card = dynamic_cast<WelcomeHeroCard*>(findByName(screen.view, "dashboard-welcome"));
  ASSERT_NE(card, nullptr);
  EXPECT_TRUE(card->isWide());
  EXPECT_EQ(findByName(*findByName(screen.view, "dashboard-step-badge-1"), "dashboard-step-badge-1")->get_tooltip_text(),
            "Step completed");
  screen.settle();
  widgettest::saveScreenshot(screen.window.window(), "dashboard_welcome_wide.png");

  widgettest::clickCentre(*findByName(screen.view, "dashboard-step-button-1"));
  // Comparing the whole list also shows that the click navigated once and that nothing before it
  // had navigated.
  ASSERT_EQ(visited, std::vector<std::string>{"ProductsRoute"});
  // Without an open turn it asks to open one first; closing that leaves the user here.
  widgettest::clickCentre(*findByName(screen.view, "dashboard-step-button-3"));
  widgettest::waitUntilShown(screen.root(), "dialog-card");
  screen.settle();
  widgettest::saveScreenshot(screen.window.window(), "dashboard_welcome_open_turn.png");
  widgettest::clickCentre(*findByName(screen.root(), "dialog-close"));
  ASSERT_TRUE(runUntil([&] { return findByName(screen.root(), "dialog-card") == nullptr; }));
  screen.settle();  // what the closed dialog's answer set going has run
  EXPECT_EQ(visited.size(), 1u) << "no turn opened: no till";
  // With an open turn the first sale goes straight to the till.
  testing::runUntilComplete(shop.container->read(currentWorkingTurnProvider.notifier())->openTurn(50, std::nullopt));
  widgettest::clickCentre(*findByName(screen.view, "dashboard-step-button-3"));
  // The route arrives only after the open turn has been looked up, so the second visit is waited
  // for and not expected right after the click.
  ASSERT_TRUE(runUntil([&] { return visited.size() == 2; }));
  EXPECT_EQ(visited.back(), "PosRoute");

  screen.window.resize(799, 900);
  screen.settle();
  // The card is fetched again after the resize, as the pointer from before may belong to a card
  // that has since been replaced.
  card = dynamic_cast<WelcomeHeroCard*>(findByName(screen.view, "dashboard-welcome"));
  ASSERT_NE(card, nullptr);
  EXPECT_FALSE(card->isWide()) << "799 px: the steps stacked";
  widgettest::saveScreenshot(screen.window.window(), "dashboard_welcome_narrow.png");

  // This sale has neither lines nor a payment method: its existence alone ends the welcome. The
  // open screen must then drop the card and show the trend that was absent at the start.
  shop.sale({.id = "first", .total = 5, .createdAt = todayAt(9)});
  ASSERT_TRUE(runUntil([&] { return findByName(screen.view, "dashboard-welcome") == nullptr; }))
      << "the first sale ends the welcome";
  ASSERT_TRUE(runUntil([&] { return findByName(screen.view, "dashboard-trend-chart") != nullptr; }));
}

}  // namespace
}  // namespace tarvex
