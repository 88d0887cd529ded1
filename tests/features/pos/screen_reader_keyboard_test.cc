// SPDX-License-Identifier: MIT
// The till and the sales list from the keyboard while a screen reader
// listens on the accessibility bus and reads back every control it hears of:
// Tab round the discount dialog (with an edit, which renews its buttons), and
// Tab and Enter through the sales list's rows and the sale they open.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <string>

#include "data/daos/sales_dao.h"
#include "data/providers/auth_provider.h"
#include "data/tables/currencies.h"
#include "data/tables/products.h"
#include "features/common/overlay/root_overlay.h"
#include "features/common/theme/component_css.h"
#include "features/support/frame_wait.h"
#include "features/support/screen_reader.h"
#include "features/support/server_device.h"
#include "features/support/usable_wait.h"
#include "features/support/widget_harness.h"
#include "presentation/pos/cart_providers.h"
#include "repositories/working_turns/working_turn_repository_provider.h"

namespace tarvex {
namespace {

using widgettest::findByName;
using widgettest::pressKey;
using widgettest::runUntil;

class ScreenReaderKeyboardTest : public ::testing::Test {
 protected:
  ScreenReaderKeyboardTest() { installAppTheme(ThemeBrightness::light); }

  void SetUp() override {
    AppDatabase& db = device.database();
    testing::runUntilComplete(db.currencies().insert(CurrenciesCompanion::insert(
        "USD", "US Dollar", {.id = std::string("usd"), .exchangeRate = 1.0, .symbol = std::string("$"), .isBase = true})));
    testing::runUntilComplete(db.products().insert(
        ProductsCompanion::insert("Café", {.id = std::string("cafe"), .unitaryPriceSell = 2.5, .stock = 20})));
    device.startAsServerWithAdministrator("Jefe", "clave-1");
    ASSERT_NO_FATAL_FAILURE(device.openTurnForSignedInUser());
  }

  Gtk::Window& win() { return device.win(); }
  Gtk::Widget& shown(const std::string& name) { return device.shown(name); }
  void click(const std::string& name) {
    shown(name);
    widgettest::waitForLayout(win());
    widgettest::clickCentre(shown(name));
  }
  /// A key, once the window has drawn what the last one changed; the reader
  /// reads back, meanwhile, what it heard of.
  void keyHeard(unsigned keyval) {
    pressKey(win(), keyval);
    widgettest::waitForLayout(win());
  }
  int focusEventsHeard() {
    int heard = 0;
    for (const std::string& event : reader.heard()) heard += event.starts_with("object:state-changed:focused");
    return heard;
  }
  /// The focused widget and its parents, as names.
  std::string focusPath() {
    std::string path;
    for (Gtk::Widget* at = win().get_focus(); at != nullptr; at = at->get_parent())
      path += std::string(at->get_name()) + (at->get_is_drawable() ? "" : "(hidden)") + " < ";
    return path.empty() ? "<nothing>" : path;
  }
  bool cartHasLines(std::size_t lines) {
    return runUntil([&] {
      const CartState& state = device.container().read(cartProvider.notifier())->state();
      return state.hasValue() && !state.isLoading && state.cart->activeInstance().items.size() == lines;
    });
  }

  widgettest::ServerDevice device;
  widgettest::ScreenReader reader;
};

TEST_F(ScreenReaderKeyboardTest, TabRoundTheDiscountDialogAndThroughTheSalesListWithAReaderListening) {
  // The window tells the bus once it has learnt that a reader listens: Tab
  // until the reader hears it (a count of presses, not a time, bounds it).
  for (int round = 0; round < 600 && focusEventsHeard() == 0; ++round) keyHeard(GDK_KEY_Tab);
  ASSERT_GT(focusEventsHeard(), 0) << "the reader never heard the window";
  click("root-rail-pos");
  click("product-tile-cafe");
  ASSERT_TRUE(cartHasLines(1));
  click("cart-header-discount");
  shown("discount-value");
  for (int round = 0; round < 12; ++round) keyHeard(GDK_KEY_Tab);
  keyHeard(GDK_KEY_ISO_Left_Tab);
  // An edit renews the footer's buttons: Tab on past them again.
  shown("discount-value").grab_focus();
  widgettest::typeText(win(), "5");
  for (int round = 0; round < 12; ++round) keyHeard(GDK_KEY_Tab);
  // Escape asks before the typed discount is dropped.
  pressKey(win(), GDK_KEY_Escape);
  ASSERT_TRUE(runUntil([&] {
    Gtk::Widget* discard = findByName(win(), "discard-confirm");
    if (discard != nullptr && widgettest::isShown(*discard)) widgettest::clickCentre(*discard);
    return findByName(win(), "discount-editor") == nullptr;
  }));

  // A sale, then its list: Tab into a row, Enter on its control, Tab round
  // the dialog it opens, Escape, and Tab on down the list.
  widgettest::clickCentre(widgettest::waitUntilUsable(win(), "cart-footer-pay"));
  device.typeInto("payment-amount", "10");
  pressKey(win(), GDK_KEY_Return);
  ASSERT_TRUE(runUntil([&] {
    return testing::runUntilComplete(device.database().salesDao().getTransactions()).size() == 1;
  }));
  ASSERT_TRUE(runUntil([&] { return findByName(win(), "payment-dialog") == nullptr; }));
  click("root-rail-reports");
  click("subnav-destination-6");  // the sales list
  shown("table-row-0");
  widgettest::waitForLayout(win());
  // The row's return button: Tab past the row's other controls to it.
  const auto onReturn = [&] {
    Gtk::Widget* focus = win().get_focus();
    return focus != nullptr && focus->get_name() == "transactions-return";
  };
  for (int round = 0; round < 80 && !onReturn(); ++round) keyHeard(GDK_KEY_Tab);
  ASSERT_TRUE(onReturn()) << focusPath();
  const std::size_t layers = device.app().overlay().layers().size();
  keyHeard(GDK_KEY_Return);
  ASSERT_TRUE(runUntil([&] { return device.app().overlay().layers().size() > layers; })) << "Enter opened nothing";
  for (int round = 0; round < 8; ++round) keyHeard(GDK_KEY_Tab);
  pressKey(win(), GDK_KEY_Escape);
  ASSERT_TRUE(runUntil([&] {
    Gtk::Widget* discard = findByName(win(), "discard-confirm");
    if (discard != nullptr && widgettest::isShown(*discard)) widgettest::clickCentre(*discard);
    return device.app().overlay().layers().size() <= layers;
  }));
  for (int round = 0; round < 30; ++round) keyHeard(GDK_KEY_Tab);

  // The reader heard the focus move all along, and still hears it.
  EXPECT_GT(focusEventsHeard(), 20);
  const std::size_t before = reader.heard().size();
  pressKey(win(), GDK_KEY_Tab);
  EXPECT_TRUE(runUntil([&] { return reader.heard().size() > before; })) << "the reader stopped hearing the window";
}

}  // namespace
}  // namespace tarvex
