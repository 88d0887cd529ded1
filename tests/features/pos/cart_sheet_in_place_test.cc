// SPDX-License-Identifier: MIT
// The narrow screen's cart sheet changes its lines in place: a unit more on
// one line leaves the other lines (and their pictures) the widgets they were,
// instead of building the whole list again.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/printing/print_service.h"
#include "data/tables/currencies.h"
#include "features/common/theme/component_css.h"
#include "features/pos/sales_screen.h"
#include "features/support/recording_printer.h"
#include "features/support/widget_harness.h"
#include "presentation/pos/cart_fixture.h"

namespace tarvex {
namespace {

using widgettest::clickCentre;
using widgettest::findByName;
using widgettest::isShown;
using widgettest::TestWindow;

TEST(CartSheetInPlace, AUnitMoreOnOneLineKeepsTheOtherLinesWidgets) {
  installAppTheme(ThemeBrightness::light);
  auto printer = std::make_shared<widgettest::RecordingPrinter>();
  testing::CartFixture fx{true, {printServiceProvider.overrideWithValue(std::shared_ptr<PrintService>(printer))}};
  testing::runUntilComplete(fx.database->currencies().insert(CurrenciesCompanion::insert(
      "USD", "US Dollar", {.id = std::string("usd"), .exchangeRate = 1.0, .symbol = std::string("$"), .isBase = true})));
  fx.addProduct("cafe", 12.5, 20);
  fx.addProduct("pan", 3, 20);
  fx.signIn("ana", UserRole::admin);
  auto cart = fx.openCart();
  testing::runUntilComplete(cart->addToCart(fx.product("cafe")));
  testing::runUntilComplete(cart->addToCart(fx.product("pan")));
  fx.waitFor(*cart, [](const CartStateViewModel& s) { return s.activeInstance().items.size() == 2; }, "two lines");

  // Narrowed by hand, through the medium width, as a window is.
  TestWindow window(800, 800);
  SalesScreen screen(*fx.container);
  window.show(screen);
  window.resize(420, 800);
  clickCentre(widgettest::waitUntilShown(window.window(), "pos-mobile-cart-action"));
  widgettest::waitUntilShown(window.window(), "sales-cart-sheet");
  Gtk::Widget* line = findByName(window.overlay(), "sales-sheet-line-0");
  Gtk::Widget* picture = findByName(window.overlay(), "sales-sheet-line-0-image");
  ASSERT_NE(line, nullptr);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(widgettest::labelTextOf(window.overlay(), "sales-sheet-total"), "15.50");

  clickCentre(widgettest::waitUntilShown(window.window(), "sales-sheet-line-plus-1"));
  ASSERT_TRUE(widgettest::runUntil(
      [&] { return widgettest::labelTextOf(window.overlay(), "sales-sheet-total") == "18.50"; }));
  EXPECT_EQ(findByName(window.overlay(), "sales-sheet-line-0"), line) << "the untouched line was made again";
  EXPECT_EQ(findByName(window.overlay(), "sales-sheet-line-0-image"), picture) << "its picture was loaded again";
  EXPECT_TRUE(isShown(*line));
}

}  // namespace
}  // namespace tarvex
