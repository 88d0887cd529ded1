// SPDX-License-Identifier: MIT
// A cashier's shift in the whole application: no turn at the till, the turn
// opened from the till's own page with the counted cash, two products sold,
// the turn closed a cent short from the bar's turn control (out of a
// tolerance of none, within one of a cent), and the closed turn as the
// database keeps it. The payment and the close are confirmed with Enter.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>

#include <string>

#include "core/l10n/app_localizations.h"
#include "core/printing/print_service.h"
#include "data/daos/app_settings_dao.h"
#include "data/daos/working_turns_dao.h"
#include "data/tables/currencies.h"
#include "data/tables/products.h"
#include "features/common/theme/component_css.h"
#include "features/support/recording_printer.h"
#include "features/support/server_device.h"
#include "features/support/usable_wait.h"
#include "features/support/widget_harness.h"
#include "presentation/root/sign_out_question.h"
#include "presentation/working_turn/cash_reconciliation.h"
#include "repositories/users/users_repository_provider.h"
#include "support/database_rows.h"

namespace tarvex {
namespace {

using widgettest::clickCentre;
using widgettest::findAs;
using widgettest::findByName;
using widgettest::isShown;
using widgettest::runUntil;

class ShiftDayTest : public ::testing::Test {
 protected:
  ShiftDayTest() { installAppTheme(ThemeBrightness::light); }

  void SetUp() override {
    AppDatabase& db = device.database();
    testing::runUntilComplete(db.appSettingsDao().set("fixedFund", "150,50"));
    testing::runUntilComplete(db.currencies().insert(CurrenciesCompanion::insert(
        "USD", "US Dollar", {.id = std::string("usd"), .exchangeRate = 1.0, .symbol = std::string("$"), .isBase = true})));
    for (const auto& [id, name, price] : {std::tuple{"cafe", "Café", 2.5}, std::tuple{"medialuna", "Medialuna", 1.2}}) {
      testing::runUntilComplete(db.products().insert(
          ProductsCompanion::insert(name, {.id = std::string(id), .unitaryPriceSell = price, .stock = 20.0})));
    }
  }

  Gtk::Window& win() { return device.win(); }
  Gtk::Widget& shown(const std::string& name) { return device.shown(name); }
  void press(const std::string& name) { widgettest::clickWhenUsable(win(), name); }
  std::string textOf(const std::string& name) {
    Gtk::Widget* widget = findByName(win(), name);
    return widget == nullptr ? "<none>" : widgettest::labelTextOf(*widget, name);
  }
  std::string amountOf(const std::string& name) {
    Gtk::Widget* widget = findByName(win(), name);
    return widget == nullptr ? "<none>" : widgettest::labelTextOf(*widget, "currency-text-label");
  }

  std::shared_ptr<widgettest::RecordingPrinter> printer = std::make_shared<widgettest::RecordingPrinter>();
  widgettest::ServerDevice device{{printServiceProvider.overrideWithValue(std::shared_ptr<PrintService>(printer))}};
};

TEST_F(ShiftDayTest, ACashierOpensSellsAndClosesTheTurnACentShort) {
  const auto l10n = currentL10n();
  device.startAsServerWithAdministrator("Jefe", "clave-1");
  User cashier{.id = "caja", .name = "Caja", .password = "clave-2", .role = UserRole::cashier};
  auto hiring = device.container().read(usersRepositoryProvider)
                    ->createWithAccess(cashier, {TarvexModules::pos}, {}, UserCreation::any);
  ASSERT_TRUE(testing::runUntilComplete(std::move(hiring)).success);
  device.signOut(signOutQuestion(false).message);
  device.signIn("Caja", "clave-2");

  // The till says why it cannot sell, and opens the turn from there.
  Gtk::Widget& refused = shown("root-tab-refused");
  widgettest::waitForLayout(win());
  clickCentre(*findByName(refused, "empty-state-action"));
  // The business's fixed fund of 150,50 arrives in the field; the cashier counts 80.
  auto* cash = findAs<Gtk::Entry>(shown("open-turn-cash"), "open-turn-cash");
  ASSERT_TRUE(runUntil([&] { return cash->get_text() == "150.5"; })) << cash->get_text();
  cash->set_text("");
  device.typeInto("open-turn-cash", "80");
  widgettest::waitForLayout(win());
  widgettest::saveScreenshot(win(), "open_turn_dialog.png");
  press("open-turn-submit");
  shown("sales-screen");
  const std::vector<std::string> open =
      testing::tableRowsText(device.database(), "working_turns", "opened_by_user_id, initial_cash", "end_time IS NULL");
  ASSERT_EQ(open, std::vector<std::string>{"opened_by_user_id='caja'; initial_cash=80.000000; "});

  press("product-tile-cafe");
  press("product-tile-medialuna");
  // Pays once the cart shows both lines, as the cashier would.
  ASSERT_TRUE(runUntil([&] { return amountOf("cart-footer-total-amount").find("3.70") != std::string::npos; }))
      << amountOf("cart-footer-total-amount");
  press("cart-footer-pay");
  shown("payment-amount");
  findAs<Gtk::ComboBoxText>(win(), "payment-currency")->set_active_id("usd");
  device.typeInto("payment-amount", "3.70");
  ASSERT_TRUE(runUntil([&] { return findByName(win(), "payment-confirm")->get_sensitive(); }));
  widgettest::pressKey(win(), GDK_KEY_Return);  // Enter in the amount confirms
  ASSERT_TRUE(runUntil([&] {
    return testing::selectOn(device.database(), "SELECT id FROM sales").size() == 1;
  }));

  // The bar's turn control closes it: 80 + 3.70 expected, 83.69 counted.
  widgettest::waitForLayout(win());
  clickCentre(*findByName(shown("app-bar-desktop"), "shift-button"));
  shown("close-turn-cash");
  ASSERT_TRUE(runUntil([&] { return textOf("close-turn-count-value") == "1"; })) << textOf("close-turn-count-value");
  EXPECT_EQ(textOf("close-turn-items-value"), "2");
  device.typeInto("close-turn-cash", "83.69");
  const CashReconciliation shortage{-0.01, false, CashDifferenceKind::shortage};
  ASSERT_TRUE(runUntil([&] { return textOf("close-turn-pill") == cashReconciliationPill(shortage, *l10n); }))
      << textOf("close-turn-pill");
  EXPECT_NE(amountOf("close-turn-difference-amount").find("0.01"), std::string::npos)
      << amountOf("close-turn-difference-amount");
  // A tolerance of a cent, set while the dialog is open: the same cent is within it.
  testing::runUntilComplete(device.database().appSettingsDao().set("discrepancyTolerance", "0,01"));
  // Within the tolerance the row is the plain cash difference, no longer a shortage.
  const CashReconciliation tolerated{-0.01, true, CashDifferenceKind::balanced};
  ASSERT_TRUE(runUntil([&] { return textOf("close-turn-pill") == cashReconciliationPill(tolerated, *l10n); }))
      << textOf("close-turn-pill");
  EXPECT_EQ(widgettest::countVisibleLabels(*findByName(win(), "close-turn-difference"),
                                           cashDifferenceLabel(CashDifferenceKind::balanced, *l10n)),
            1);
  widgettest::waitForLayout(win());
  widgettest::saveScreenshot(win(), "close_turn_dialog.png");
  widgettest::pressKey(win(), GDK_KEY_Return);  // Enter in the counted cash closes
  // The dialog closes once the whole close is through.
  ASSERT_TRUE(runUntil([&] {
    Gtk::Widget* field = findByName(win(), "close-turn-cash");
    return field == nullptr || !isShown(*field);
  }));
  ASSERT_TRUE(runUntil([&] {
    return testing::selectOn(device.database(), "SELECT id FROM working_turns WHERE end_time IS NULL").empty();
  }));
  EXPECT_EQ(testing::tableRowsText(device.database(), "working_turns",
                                   "opened_by_user_id, closed_by_user_id, initial_cash, declared_cash, "
                                   "round(accumulated_sales, 2) AS sales, end_time IS NOT NULL AS ended"),
            std::vector<std::string>{"opened_by_user_id='caja'; closed_by_user_id='caja'; initial_cash=80.000000; "
                                     "declared_cash=83.690000; sales=3.700000; ended=1; "});
  EXPECT_EQ(testing::tableRowsText(device.database(), "working_turn_inventory_snapshots", "snapshot_type",
                                   "1 ORDER BY snapshot_type"),
            (std::vector<std::string>{"snapshot_type='final_'; ", "snapshot_type='initial'; "}))
      << "the opening and the closing sheet";
  shown("root-tab-refused");
}

}  // namespace
}  // namespace tarvex
