// SPDX-License-Identifier: MIT
// A scanner's code on the sales screen, from the key presses to the cart and
// the notice, in a real window over a real database file.
#include <gtest/gtest.h>
#include <gdk/gdkkeysyms.h>
#include <gtkmm/label.h>

#include <memory>
#include <string>

#include "core/async/spawn.h"
#include "features/common/barcode/barcode_keyboard_listener.h"
#include "features/common/barcode/scanned_code_to_cart.h"
#include "features/common/theme/component_css.h"
#include "features/support/widget_harness.h"
#include "presentation/pos/cart_fixture.h"
#include "support/manual_clock.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using widgettest::runUntil;

// Sets up two coded products, "latte" with five in stock and "empty" with none, so that one
// fixture covers both a scan that reaches the cart and one that is turned away. Keys go through
// the listener to a spawned task, and the tests watch the cart, the notices and the fixture's
// messages.
class ScannedCodeToCartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    installAppTheme(ThemeBrightness::light);
    fx.signIn("ana", UserRole::admin);
    fx.addProduct("latte", 3.5, 5);
    fx.addProduct("empty", 1.0, 0);
    setCode("latte", "7501031311309");
    setCode("empty", "7502");
    cart = fx.openCart();
  }
  // Writes only the code column of the row with this id and runs the update to its end, so a later
  // scan finds it.
  void setCode(const std::string& id, const std::string& code) {
    testing::runUntilComplete(fx.database->products().update(
        ProductsCompanion{.code = std::optional<std::string>(code)}, "id = ?", {sqlite::SqlValue(id)}));
  }
  // The manual clock moves 5 ms per character, so the listener sees the same typing speed however
  // slow the machine is. Return ends the code.
  void scan(Gtk::Window& window, const std::string& code) {
    for (char c : code) {
      widgettest::pressKey(window, gdk_unicode_to_keyval(static_cast<guint32>(c)));
      clock->advance(5ms);
    }
    widgettest::pressKey(window, GDK_KEY_Return);
  }
  double quantityOf(const std::string& productId) { return testing::activeQuantityOf(*cart, productId); }

  testing::CartFixture fx;
  std::shared_ptr<CartNotifier> cart;
  std::shared_ptr<testing::ManualClock> clock = std::make_shared<testing::ManualClock>();
  // Declared last and so destroyed first, while the container and cart its tasks use still exist.
  AsyncScope scans;
};

TEST_F(ScannedCodeToCartTest, TheAddedNoticeFollowsOnlyAnAdditionThatHappened) {
  widgettest::TestWindow window(700, 400);
  BarcodeKeyboardListener listener(*Gtk::make_managed<Gtk::Label>("ventas"), clock, [&](const std::string& code) {
    scans.spawn(addScannedCodeToCart(listener, *fx.container, code));
  });
  window.show(listener);
  // Key presses go to the focused widget, so scanning waits for the listener to have the focus.
  ASSERT_TRUE(runUntil([&] { return listener.is_focus(); }));

  scan(window.window(), "7501031311309");
  ASSERT_TRUE(runUntil([&] { return widgettest::countVisibleLabels(window.window(), "Producto latte added to cart") == 1; }));
  EXPECT_EQ(quantityOf("latte"), 1);

  scan(window.window(), "7502");
  ASSERT_TRUE(runUntil([&] { return !fx.messages.empty(); })) << "the cart says why";
  // The task must have ended before the absence of a notice means anything; one still running
  // could add it later.
  EXPECT_TRUE(runUntil([&] { return scans.activeCount() == 0; }));
  EXPECT_EQ(widgettest::countVisibleLabels(window.window(), "Producto empty added to cart"), 0)
      << "no stock: nothing was added, so no added notice";
  EXPECT_EQ(quantityOf("empty"), 0);

  // Neither product has this code.
  scan(window.window(), "999");
  EXPECT_TRUE(runUntil([&] { return widgettest::countVisibleLabels(window.window(), "Product not found: 999") == 1; }));
}

}  // namespace
}  // namespace tarvex
