// SPDX-License-Identifier: MIT
// The till from the keyboard alone, in the whole application over a data
// folder of its own: the turn opened from the bar's shift button, a product
// found by the search and added with Enter, another by the scanner while a
// card has the focus, the cart paid in cash, and after a new sign-in one
// press of the shift button opens the turn's close, which Escape cancels and
// Enter confirms. Every dialog keeps Tab among its own fields, and every
// control Tab reaches has a name for a screen reader.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm/combobox.h>
#include <gtkmm/entry.h>

#include <memory>
#include <string>
#include <vector>

#include "core/printing/print_service.h"
#include "data/daos/products_dao.h"
#include "data/daos/sales_dao.h"
#include "data/daos/working_turns_dao.h"
#include "data/tables/currencies.h"
#include "data/tables/product_categories.h"
#include "data/tables/products.h"
#include "features/common/overlay/root_overlay.h"
#include "features/common/theme/component_css.h"
#include "features/support/frame_wait.h"
#include "features/support/recording_printer.h"
#include "features/support/server_device.h"
#include "features/support/unnamed_controls.h"
#include "features/support/usable_wait.h"
#include "features/support/widget_harness.h"
#include "presentation/pos/cart_providers.h"
#include "repositories/users/users_repository_provider.h"
#include "repositories/working_turns/working_turn_repository_provider.h"
#include "data/providers/auth_provider.h"

namespace tarvex {
namespace {

using widgettest::findByName;
using widgettest::isShown;
using widgettest::pressKey;
using widgettest::runUntil;

class KeyboardTillTest : public ::testing::Test {
 protected:
  KeyboardTillTest() { installAppTheme(ThemeBrightness::light); }

  void SetUp() override {
    AppDatabase& db = device.database();
    testing::runUntilComplete(db.currencies().insert(CurrenciesCompanion::insert(
        "USD", "US Dollar", {.id = std::string("usd"), .exchangeRate = 1.0, .symbol = std::string("$"), .isBase = true})));
    testing::runUntilComplete(db.productCategories().insert(
        ProductCategoriesCompanion::insert("Bebidas calientes", {.id = std::string("bebidas")})));
    for (const auto& [id, name, code, category] :
         {std::tuple<const char*, const char*, const char*, std::optional<std::string>>{"cafe", "Café", "7501031311309",
                                                                                        "bebidas"},
          {"jugo", "Jugo de naranja", "JUG-1", std::nullopt}})
      testing::runUntilComplete(db.products().insert(ProductsCompanion::insert(
          name, {.id = std::string(id), .code = std::optional<std::string>(code), .unitaryPriceSell = 2.5,
                 .stock = 20, .categoryId = category})));
  }

  Gtk::Window& win() { return device.win(); }
  Gtk::Widget& shown(const std::string& name) { return device.shown(name); }

  /// Whether the focus is on the widget named `name` or inside it.
  bool focusIsIn(const std::string& name) {
    for (Gtk::Widget* at = win().get_focus(); at != nullptr; at = at->get_parent())
      if (at->get_name() == name) return true;
    return false;
  }
  std::string focusName() {
    Gtk::Widget* focus = win().get_focus();
    return focus == nullptr ? "<nothing>" : std::string(focus->get_name());
  }
  /// Presses `keyval` until the focus is in the widget named `name`; at most `limit` presses.
  bool keyTo(const std::string& name, int limit = 80, unsigned keyval = GDK_KEY_Tab) {
    widgettest::waitForLayout(win());
    for (int pressed = 0; !focusIsIn(name); ++pressed) {
      if (pressed == limit) return false;
      pressKey(win(), keyval);
    }
    return true;
  }
  void type(const std::string& text) { widgettest::typeText(win(), text); }
  void key(unsigned keyval) { pressKey(win(), keyval); }

  /// The topmost dialog's layer once it is shown with the focus on its field `field`.
  Gtk::Widget& dialogFocusedOn(const std::string& field) {
    shown(field);
    EXPECT_TRUE(runUntil([&] { return focusIsIn(field); })) << "the dialog's first field; the focus is on " << focusName();
    return *device.app().overlay().keyboardLayer();
  }
  /// A round of Tab through the dialog: never outside it, never on a help or stepper button.
  void expectTabStaysIn(Gtk::Widget& layer) {
    for (int round = 0; round < 24; ++round) {
      key(GDK_KEY_Tab);
      Gtk::Widget* focus = win().get_focus();
      ASSERT_TRUE(focus != nullptr && focus->is_ancestor(layer)) << "Tab left the dialog for " << focusName();
      const std::string name = focus->get_name();
      EXPECT_TRUE(name != "info-icon" && !name.ends_with("-increment") && !name.ends_with("-decrement")) << name;
    }
  }

  std::optional<WorkingTurn> openTurn() {
    return testing::runUntilComplete(device.database().workingTurnsDao().getOpenWorkingTurn());
  }
  std::vector<TransactionItem> storedSales() {
    return testing::runUntilComplete(device.database().salesDao().getTransactions());
  }
  bool cartHolds(const std::string& productId, std::int64_t quantity) {
    return runUntil([&] {
      const CartState& state = device.container().read(cartProvider.notifier())->state();
      if (!state.hasValue() || state.isLoading) return false;
      std::int64_t held = 0;
      for (const CartItemViewModel& line : state.cart->activeInstance().items)
        if (line.product.id == productId) held += line.quantity;
      return held == quantity;
    });
  }

  std::shared_ptr<widgettest::RecordingPrinter> printer = std::make_shared<widgettest::RecordingPrinter>();
  widgettest::ServerDevice device{{printServiceProvider.overrideWithValue(std::shared_ptr<PrintService>(printer))}};
};

TEST_F(KeyboardTillTest, ACashSaleAndTheTurnsCloseWithTheKeyboardAlone) {
  device.startAsServerWithAdministrator("Jefe", "clave-1");
  User cashier{.id = "caja", .name = "Caja", .password = "clave-2", .role = UserRole::cashier};
  auto hiring = device.container().read(usersRepositoryProvider)
                    ->createWithAccess(cashier, {TarvexModules::pos}, {}, UserCreation::any);
  ASSERT_TRUE(testing::runUntilComplete(std::move(hiring)).success);
  device.signOut("¿Estás seguro de cerrar sesión?");
  device.signIn("Caja", "clave-2");

  // The turn: the bar's button, the counted cash in the field that has the
  // focus, Enter.
  ASSERT_TRUE(keyTo("shift-button")) << focusName();
  key(GDK_KEY_Return);
  Gtk::Widget& opening = dialogFocusedOn("open-turn-cash");
  expectTabStaysIn(opening);
  ASSERT_TRUE(keyTo("open-turn-cash"));
  type("50");
  key(GDK_KEY_Return);
  ASSERT_TRUE(runUntil([&] { return openTurn().has_value(); })) << focusName();
  EXPECT_DOUBLE_EQ(openTurn()->initialCash, 50);
  ASSERT_TRUE(runUntil([&] { return findByName(win(), "open-turn") == nullptr; }));
  shown("sales-screen");
  shown("product-tile-cafe");

  // The search, its one result and Enter.
  ASSERT_TRUE(keyTo("product-search-field")) << focusName();
  type("jugo");
  ASSERT_TRUE(runUntil([&] { return findByName(win(), "product-tile-cafe") == nullptr; }));
  ASSERT_TRUE(keyTo("product-tile-jugo", 10)) << focusName();
  key(GDK_KEY_Return);
  ASSERT_TRUE(cartHolds("jugo", 1));

  // The scanner types while the card has the focus: its code and Enter are
  // the scanner's, not the card's.
  widgettest::scanCode(win(), "7501031311309");
  ASSERT_TRUE(cartHolds("cafe", 1));
  EXPECT_TRUE(cartHolds("jugo", 1));

  // Pay: the amount field has the focus; Enter confirms.
  ASSERT_TRUE(keyTo("cart-footer-pay")) << focusName();
  key(GDK_KEY_Return);
  Gtk::Widget& payment = dialogFocusedOn("payment-amount");
  expectTabStaysIn(payment);
  ASSERT_TRUE(keyTo("payment-amount"));
  type("10");
  key(GDK_KEY_Return);
  ASSERT_TRUE(runUntil([&] { return storedSales().size() == 1; })) << focusName();
  const Sale sale = storedSales()[0].sale;
  EXPECT_DOUBLE_EQ(sale.total, 5.0);
  EXPECT_DOUBLE_EQ(sale.amountPaid, 10.0);
  EXPECT_DOUBLE_EQ(sale.change, 5.0);
  ASSERT_TRUE(runUntil([&] { return findByName(win(), "payment-dialog") == nullptr; }));

  // A new sign-in: one press of the shift button opens the close. Escape
  // cancels it; the next press opens it again and Enter closes the turn.
  device.signOut("¿Estás seguro de cerrar sesión? El turno seguirá abierto.");
  device.signIn("Caja", "clave-2");
  shown("sales-screen");
  ASSERT_TRUE(keyTo("shift-button")) << focusName();
  key(GDK_KEY_Return);
  Gtk::Widget& closing = dialogFocusedOn("close-turn-cash");
  expectTabStaysIn(closing);
  key(GDK_KEY_Escape);
  ASSERT_TRUE(runUntil([&] { return findByName(win(), "close-turn") == nullptr; }));
  ASSERT_TRUE(keyTo("shift-button")) << focusName();
  key(GDK_KEY_Return);
  dialogFocusedOn("close-turn-cash");
  ASSERT_TRUE(runUntil([&] { return isShown(shown("close-turn-reconciliation")); }));
  type("55");
  key(GDK_KEY_Return);
  ASSERT_TRUE(runUntil([&] { return !openTurn().has_value(); })) << focusName();
  ASSERT_TRUE(runUntil([&] { return findByName(win(), "close-turn") == nullptr; }));
}

/// After each action the keyboard stays where it was: the line's "+", the
/// discount button once the discount is applied (Enter in its field applies
/// it), the category chosen, the payment method chosen.
TEST_F(KeyboardTillTest, AfterEachActionTheFocusStaysOnTheControlUsed) {
  device.startAsServerWithAdministrator("Jefe", "clave-1");
  ASSERT_NO_FATAL_FAILURE(device.openTurnForSignedInUser());
  widgettest::clickCentre(shown("root-rail-pos"));
  shown("product-tile-cafe");  // the tiles come with the catalogue's first read
  ASSERT_TRUE(keyTo("product-tile-cafe")) << focusName();
  key(GDK_KEY_Return);
  ASSERT_TRUE(cartHolds("cafe", 1));

  const std::string line = device.container().read(cartProvider.notifier())->state().cart->activeInstance().items.at(0).id;
  const std::string plus = "cart-line-" + line + "-plus";
  ASSERT_TRUE(keyTo(plus)) << focusName();
  key(GDK_KEY_space);
  ASSERT_TRUE(cartHolds("cafe", 2));
  ASSERT_TRUE(runUntil([&] { return widgettest::labelTextOf(win(), "cart-line-" + line + "-quantity") == "2"; }));
  widgettest::waitForLayout(win());
  EXPECT_TRUE(focusIsIn(plus)) << "after +, the focus is on " << focusName();

  ASSERT_TRUE(keyTo("cart-header-discount")) << focusName();
  key(GDK_KEY_Return);
  dialogFocusedOn("discount-value");
  type("10");
  key(GDK_KEY_Return);
  ASSERT_TRUE(runUntil([&] { return findByName(win(), "discount-editor") == nullptr; })) << "Enter applies";
  ASSERT_TRUE(runUntil([&] {
    const CartState& state = device.container().read(cartProvider.notifier())->state();
    return state.hasValue() && !state.isLoading && state.cart->activeInstance().discountValue == 10;
  }));
  widgettest::waitForLayout(win());
  EXPECT_TRUE(focusIsIn("cart-header-discount")) << "after the discount, the focus is on " << focusName();

  ASSERT_TRUE(keyTo("category-entry-bebidas")) << focusName();
  key(GDK_KEY_space);
  ASSERT_TRUE(runUntil([&] { return findByName(win(), "product-tile-jugo") == nullptr; })) << "the category chosen";
  widgettest::waitForLayout(win());
  EXPECT_TRUE(focusIsIn("category-entry-bebidas")) << "after the category, the focus is on " << focusName();

  ASSERT_TRUE(keyTo("cart-footer-pay")) << focusName();
  key(GDK_KEY_Return);
  dialogFocusedOn("payment-amount");
  ASSERT_TRUE(keyTo("payment-method")) << focusName();
  auto* methods = widgettest::findAs<Gtk::ComboBox>(win(), "payment-method");
  ASSERT_NE(methods, nullptr);
  const Glib::ustring before = methods->get_active_id();
  key(GDK_KEY_Down);
  ASSERT_TRUE(runUntil([&] { return methods->get_active_id() != before; })) << "another method chosen";
  widgettest::waitForLayout(win());
  EXPECT_TRUE(focusIsIn("payment-method")) << "after the method, the focus is on " << focusName();
}

TEST_F(KeyboardTillTest, EveryControlOfTheTillItsPaymentAndTheTurnsCloseHasANameForAScreenReader) {
  device.startAsServerWithAdministrator("Jefe", "clave-1");
  ASSERT_NO_FATAL_FAILURE(device.openTurnForSignedInUser());
  widgettest::clickCentre(shown("root-rail-pos"));
  widgettest::clickCentre(shown("product-tile-cafe"));
  ASSERT_TRUE(cartHolds("cafe", 1));
  widgettest::waitForLayout(win());
  EXPECT_EQ(widgettest::unnamedControls(win()), std::vector<std::string>{}) << "on the till";

  widgettest::clickWhenUsable(win(), "cart-footer-pay");
  dialogFocusedOn("payment-amount");
  EXPECT_EQ(widgettest::unnamedControls(*device.app().overlay().keyboardLayer()), std::vector<std::string>{})
      << "in the payment dialog";

  key(GDK_KEY_Escape);
  ASSERT_TRUE(runUntil([&] { return findByName(win(), "payment-dialog") == nullptr; }));
  widgettest::clickCentre(shown("shift-button"));
  dialogFocusedOn("close-turn-cash");
  EXPECT_EQ(widgettest::unnamedControls(*device.app().overlay().keyboardLayer()), std::vector<std::string>{})
      << "in the turn's close";
}

}  // namespace
}  // namespace tarvex
