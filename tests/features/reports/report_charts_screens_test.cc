// SPDX-License-Identifier: MIT
// The four figure tabs of the reports with their charts, over a small shop
// on a real database file: a week of sales in three payment methods, two
// sellers, expenses in two categories, products and an ingredient.
#include <gtest/gtest.h>

#include "core/l10n/app_localizations.h"
#include "data/tables/ingredients.h"
#include "features/common/theme/component_css.h"
#include "features/common/chart/line_chart_view.h"
#include "features/common/icons/icon_glyph.h"
#include "features/reports/chart_split.h"
#include "features/reports/donut_chart_view.h"
#include "features/reports/reports_view.h"
#include "features/shell/navigation/route_pages.h"
#include "features/support/frame_wait.h"
#include "features/support/stopped_screen_clocks.h"
#include "features/support/widget_harness.h"
#include "presentation/filters/report_date_range.h"
#include "presentation/reports/report_texts.h"
#include "presentation/reports/reports_fixture.h"
#include "presentation/reports/reports_provider.h"
#include "support/database_rows.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace report_chart_screens {

using widgettest::findByName;
using widgettest::runUntil;

// Cash 90 and card 105 over six days, 15 in a method no longer on file;
// Ana and Luis sell; rent 30 and light 10; coffee, tea and ice on the
// shelves and ground coffee in the store room.
void stockTheShop(testing::ReportsShop& shop) {
  testing::runUntilComplete(shop.database->customUpdate(
      "UPDATE payment_methods SET label = ?, color_value = ? WHERE id = ?",
      {std::string("Efectivo"), std::int64_t{0xFF2E7D32}, std::string("cash")}, {"payment_methods"}));
  testing::runUntilComplete(shop.database->customUpdate(
      "UPDATE payment_methods SET label = ?, color_value = ? WHERE id = ?",
      {std::string("Tarjeta"), std::int64_t{0xFF1565C0}, std::string("card")}, {"payment_methods"}));
  shop.user("luis", "Luis");
  shop.product("cafe", "Café", 2, 5, 40, 5);
  shop.product("te", "Té", 1, 3, 2, 2);
  shop.product("hielo", "Hielo", 1, 2, 5);
  testing::runUntilComplete(shop.database->ingredients().insert(
      IngredientsCompanion::insert("Café molido", 12, 2, 1, UnitType::kg, {.id = std::string("molido")})));
  const std::int64_t day = 86400;
  const std::int64_t noon = widgettest::stoppedTodayNoon().secondsSinceEpoch();
  for (int d = 0; d < 6; ++d) {
    const std::string id = "s" + std::to_string(d);
    shop.sale({.id = id, .total = 20.0 + 5 * d, .createdAt = DateTime::fromSeconds(noon - (5 - d) * day),
               .paymentMethod = d % 2 ? "card" : "cash", .userId = std::string(d < 4 ? "ana" : "luis")});
    shop.line(id, "cafe", 2 + d, 10.0 + 5 * d);
    shop.line(id, "te", 3, 10);
  }
  shop.sale({.id = "s6", .total = 15, .createdAt = DateTime::fromSeconds(noon), .paymentMethod = "gift"});
  shop.line("s6", "hielo", 5, 15);
  shop.expense("Rent", 30, DateTime::fromSeconds(noon - day));
  shop.expense("Light", 10, DateTime::fromSeconds(noon - 2 * day));
}

std::string moneyOf(Gtk::Widget& root, const std::string& name) {
  Gtk::Widget* amount = findByName(root, name);
  return amount == nullptr ? "<no " + name + ">" : widgettest::labelTextOf(*amount, "currency-text-label");
}

// Wide enough for two chart cards a row beside the section's menu.
constexpr int kWindowWidth = 1440;

// Whether every donut under `root` has grown into its ring.
bool donutsGrown(Gtk::Widget& root) {
  if (auto* donut = dynamic_cast<DonutChartView*>(&root); donut != nullptr && donut->grown() < 1) return false;
  for (Gtk::Widget* child : widgettest::childrenOf(root))
    if (!donutsGrown(*child)) return false;
  return true;
}

// The tab's whole column in one picture: the window grows to the body's height,
// measured once the figures' last drawing has been laid out at the window's width.
void screenshotWholeTab(testing::ReportsShop& shop, widgettest::TestWindow& window, Gtk::Widget& body,
                        const std::string& file) {
  testing::settleDatabase(*shop.database);
  widgettest::waitForLayout(window.window(), 4);
  int minimum = 0;
  int natural = 0;
  body.get_preferred_height_for_width(body.get_allocated_width(), minimum, natural);
  window.resize(kWindowWidth, std::min(6000, natural + 160));
  widgettest::waitForLayout(window.window(), 4);
  ASSERT_TRUE(runUntil([&] { return donutsGrown(body); })) << file;
  widgettest::waitForLayout(window.window());
  widgettest::saveScreenshot(window.window(), file);
  window.resize(kWindowWidth, 900);
}

// Index of the widget among its parent's children.
int positionOf(Gtk::Widget& widget) {
  auto* parent = dynamic_cast<Gtk::Container*>(widget.get_parent());
  if (parent == nullptr) return -1;
  const auto children = parent->get_children();
  return static_cast<int>(std::find(children.begin(), children.end(), &widget) - children.begin());
}

Gtk::Widget* cardHolding(Gtk::Widget& chart) {
  Gtk::Widget* card = &chart;
  while (card != nullptr && !card->get_style_context()->has_class("report-chart-card")) card = card->get_parent();
  return card;
}

TEST(ReportCharts, EachFigureTabDrawsItsCharts) {
  installAppTheme(ThemeBrightness::light);
  testing::ReportsShop shop{widgettest::stoppedScreenClocks()};
  stockTheShop(shop);
  ProviderContainer* container = shop.container.get();
  const auto l10n = currentL10n();
  auto window = std::make_unique<widgettest::TestWindow>(kWindowWidth, 900);
  auto view = std::make_unique<ReportsView>(*container, [container](const std::string& route) {
    return tabPage(*container, route);
  });
  window->show(*view);
  ASSERT_TRUE(runUntil([&] { return findByName(*view, "summary-sales-value") != nullptr; }));
  screenshotWholeTab(shop, *window, *findByName(*view, "reports-summary-body"), "reports-summary.png");

  // Sales: the donut takes the methods largest first, by their own labels.
  view->showTab(1);
  ASSERT_TRUE(runUntil([&] { return findByName(*view, "donut-legend-gift") != nullptr; }));
  ASSERT_TRUE(runUntil([&] { return findByName(*view, "top-product-3") != nullptr; }));
  widgettest::waitForLayout(window->window());
  auto* donut = dynamic_cast<DonutChartView*>(findByName(*findByName(*view, "payment-method-donut"), "donut-chart"));
  ASSERT_NE(donut, nullptr);
  ASSERT_EQ(donut->chart().slices.size(), 3u);
  EXPECT_EQ(donut->chart().slices[0].label, "Tarjeta");
  EXPECT_EQ(donut->chart().slices[0].colour, 0xFF1565C0u);
  EXPECT_EQ(donut->chart().slices[1].label, "Efectivo");
  EXPECT_EQ(donut->chart().slices[2].label, "gift") << "a method not on file keeps its key";
  // The payment cards carry the same labels.
  EXPECT_TRUE(runUntil([&] {
    Gtk::Widget* card = findByName(*view, "reports-method-card");
    return card != nullptr && widgettest::labelTextOf(*card, "reports-method-card-title") == "Tarjeta";
  }));
  EXPECT_EQ(widgettest::labelTextOf(*findByName(*view, "reports-method-gift"), "reports-method-gift-title"), "gift");
  // Each card's icon in its slice's colour.
  for (const DonutSlice& slice : donut->chart().slices) {
    auto* icon = dynamic_cast<IconGlyph*>(findByName(*view, "reports-method-" + slice.key + "-icon"));
    ASSERT_NE(icon, nullptr) << slice.key;
    EXPECT_EQ(icon->colour(), slice.colour) << slice.key;
  }
  EXPECT_EQ(widgettest::labelTextOf(*findByName(*view, "donut-legend-card"), "donut-legend-share"), "50%");
  EXPECT_EQ(widgettest::labelTextOf(*findByName(*view, "donut-legend-cash"), "donut-legend-share"), "42.9%");
  EXPECT_EQ(moneyOf(*findByName(*view, "donut-legend-gift"), "currency-text"), "$15.00");
  auto* split = dynamic_cast<ChartSplit*>(findByName(*view, "chart-split"));
  ASSERT_NE(split, nullptr);
  EXPECT_TRUE(split->isSideBySide()) << "a full-width card is wider than 440";
  EXPECT_NE(findByName(*view, "weekday-columns"), nullptr);
  EXPECT_EQ(widgettest::countVisibleByName(*findByName(*view, "sales-by-turn-chart"), "chart-bar-row"), 2)
      << "Ana and Luis";
  const std::string trend = widgettest::labelTextOf(*view, "projection-trend-text");
  EXPECT_NE(trend.find(l10n->sTendenciaCreciente()), std::string::npos) << "the takings grow: " << trend;
  // The daily chart and the next-day projection share the first row of the grid.
  Gtk::Widget* daily = cardHolding(*findByName(*view, "sales-trend-chart"));
  Gtk::Widget* nextDay = cardHolding(*findByName(*view, "projection-chart-1"));
  ASSERT_TRUE(daily != nullptr && nextDay != nullptr);
  // Read once the grid has laid out the cards the tab just filled.
  EXPECT_TRUE(runUntil([&] {
    return daily->get_allocation().get_y() == nextDay->get_allocation().get_y() &&
           daily->get_allocation().get_x() < nextDay->get_allocation().get_x();
  })) << "daily at " << daily->get_allocation().get_x() << "," << daily->get_allocation().get_y() << ", next day at "
      << nextDay->get_allocation().get_x() << "," << nextDay->get_allocation().get_y();
  screenshotWholeTab(shop, *window, *findByName(*view, "reports-sales-body"), "reports-sales.png");

  // Finance: the break-even status and the expenses' total.
  view->showTab(2);
  ASSERT_TRUE(runUntil([&] { return findByName(*view, "expenses-total-value") != nullptr; }));
  ASSERT_TRUE(runUntil([&] { return findByName(*view, "break-even-status-text") != nullptr; }));
  EXPECT_NE(findByName(*view, "break-even-status-above"), nullptr) << "sales cover goods and expenses";
  EXPECT_EQ(moneyOf(*view, "expenses-total-value"), "$40.00");
  EXPECT_EQ(widgettest::countVisibleByName(*findByName(*view, "expenses-by-category-chart"), "chart-bar-row"), 2);
  EXPECT_EQ(widgettest::countVisibleLabels(*findByName(*view, "profit-trend-chart"), std::string(l10n->sGanancia())), 1)
      << "the profit chart's legend";
  screenshotWholeTab(shop, *window, *findByName(*view, "reports-finance-body"), "reports-finance.png");
  // A pointer near the fourth day names each series' value of that day.
  auto* lines = dynamic_cast<LineChartView*>(findByName(*findByName(*view, "break-even-chart"), "line-chart"));
  ASSERT_NE(lines, nullptr);
  const ChartPlotMapping mapping(lines->data(), lines->get_allocated_width(), lines->get_allocated_height());
  EXPECT_EQ(chartTouchedPoints(lines->data(), mapping, mapping.pixelX(3) + 4).size(), 3u);
  lines->touchAt(mapping.pixelX(3) + 4);
  widgettest::waitForLayout(window->window());
  widgettest::saveScreenshot(window->window(), "reports-finance-tooltip.png");
  lines->touchAt(std::nullopt);

  // Inventory: the composition donut comes after the figure tiles and sums
  // products and ingredients.
  view->showTab(3);
  ASSERT_TRUE(runUntil([&] { return findByName(*view, "inventory-donut-total-value") != nullptr; }));
  const InventoryValuation value = shop.until(inventoryValuationProvider, [](const InventoryValuation& v) {
    return v.ingredientsValue > 0;
  });
  EXPECT_EQ(moneyOf(*view, "inventory-donut-total-value"), reportMoney(value.productsValue + value.ingredientsValue));
  Gtk::Widget* body = findByName(*view, "reports-inventory-body");
  Gtk::Widget* donutCard = cardHolding(*findByName(*view, "inventory-donut"));
  ASSERT_NE(donutCard, nullptr);
  Gtk::Widget* tiles = findByName(*body, "kpi-grid");
  ASSERT_NE(tiles, nullptr);
  EXPECT_GT(positionOf(*donutCard), positionOf(*tiles));
  if (Gtk::Widget* stock = findByName(*body, "inventory-stock-table")) {
    EXPECT_GT(positionOf(*donutCard), positionOf(*stock));
  }
  screenshotWholeTab(shop, *window, *body, "reports-inventory.png");
}

}  // namespace report_chart_screens
}  // namespace tarvex
