// SPDX-License-Identifier: MIT
// The demo café in the whole application on a server of its own: the
// administrator opens the diagnostics page, confirms, types their password
// again, and is shown the demo users' new password once; a demo cashier
// signs in with it and sells in today's open turn. Screenshots of the page,
// the password and two screens filled with the café's data.
#include <gtest/gtest.h>
#include <gtkmm/label.h>

#include <chrono>
#include <memory>
#include <string>

#include "core/l10n/app_localizations.h"
#include "features/common/theme/component_css.h"
#include "features/shell/navigation/stack_navigator.h"
#include "features/support/usable_wait.h"
#include "features/support/frame_wait.h"
#include "features/support/server_device.h"
#include "features/support/snackbar_test_clock.h"
#include "features/support/widget_harness.h"
#include "features/working_turns_history/working_turns_history_view.h"
#include "presentation/admin/demo_data_run.h"
#include "presentation/root/sign_out_question.h"
#include "support/database_rows.h"

namespace tarvex {
namespace {

using widgettest::clickCentre;
using widgettest::findAs;
using widgettest::findByName;
using widgettest::isShown;
using widgettest::runUntil;

class DemoCafeStoryTest : public ::testing::Test {
 protected:
  DemoCafeStoryTest() { installAppTheme(ThemeBrightness::light); }

  Gtk::Window& win() { return device.win(); }
  Gtk::Widget& shown(const std::string& name) { return device.shown(name); }
  void press(const std::string& name) { widgettest::clickWhenUsable(win(), name); }
  std::string count(const std::string& table, const std::string& where = "1") {
    return testing::tableRowsText(device.database(), table, "COUNT(*) AS n", where).front();
  }

  // The notices stay until the test ends, however long the demo run takes:
  // the screenshots show the same ones on every run.
  widgettest::SnackbarTestClock snackbars;
  // The shown password is the same in every screenshot.
  widgettest::ServerDevice device{{demoPasswordSourceProvider.overrideWithValue(
      std::function<std::string()>([] { return std::string("Hq7tWmZ3kPxe"); }))}};
};

TEST_F(DemoCafeStoryTest, TheAdministratorGeneratesTheCafeAndADemoCashierSellsInTodaysTurn) {
  device.startAsServerWithAdministrator("Jefe", "clave-1");
  // From the window: the settings' database section leads an administrator there.
  press("root-rail-settings");
  press("admin-debug-button");
  shown("admin-debug-page");
  widgettest::waitForLayout(win());
  widgettest::saveScreenshot(win(), "admin_debug_page.png");

  // Confirmed, then the password typed again: a wrong one changes nothing.
  press("generate-demo-data");
  press("binary-positive");
  device.typeInto("demo-admin-password", "clave-9");
  press("demo-admin-confirm");
  ASSERT_TRUE(runUntil([&] { return findByName(win(), "demo-admin-password") == nullptr; }));
  ASSERT_TRUE(runUntil([&] { return widgettest::countVisibleLabels(win(), std::string(currentL10n()->sErrorGenerandoMockData())) > 0; }))
      << "the refusal's notice";
  EXPECT_EQ(findByName(win(), "demo-password"), nullptr);
  EXPECT_EQ(count("products"), "n=0; ");
  // Read, the refusal's notice is closed, as a user closes it.
  snackbars.finishEntries();
  press("snackbar-dismiss");
  snackbars.clock->advance(SnackbarStack::kExitDuration);
  ASSERT_TRUE(runUntil([&] { return findByName(win(), "snackbar-dismiss") == nullptr; })) << "the refusal's notice went";

  press("generate-demo-data");
  press("binary-positive");
  device.typeInto("demo-admin-password", "clave-1");
  press("demo-admin-confirm");
  ASSERT_TRUE(runUntil([&] { return findByName(win(), "demo-password") != nullptr; }, std::chrono::seconds(180)))
      << "the demo run";
  auto* shownPassword = findAs<Gtk::Label>(win(), "demo-password");
  const std::string password = shownPassword->get_text();
  EXPECT_GE(password.size(), 10u);
  EXPECT_EQ(count("products"), "n=61; ");
  EXPECT_EQ(count("working_turns", "end_time IS NULL"), "n=1; ");
  EXPECT_EQ(count("users", "password = '" + password + "'"), "n=0; ") << "stored hashed only";
  snackbars.finishEntries();
  widgettest::waitForLayout(win());
  widgettest::saveScreenshot(win(), "demo_password_dialog.png");

  // Shown once: closed, it is gone and nothing on the page holds it.
  press("demo-password-close");
  ASSERT_TRUE(runUntil([&] { return findByName(win(), "demo-password") == nullptr; }));
  EXPECT_EQ(widgettest::countVisibleLabels(win(), password), 0);

  // Two screens filled with the café: the products, then the shift history.
  device.app().navigator().pop();
  press("root-rail-inventory");
  shown("products-view");
  ASSERT_TRUE(runUntil([&] { return widgettest::countVisibleLabels(win(), "Latte") > 0; }));
  widgettest::waitForLayout(win());
  widgettest::saveScreenshot(win(), "demo_cafe_products.png");
  {
    widgettest::TestWindow history(1280, 720);
    WorkingTurnsHistoryView view(device.container());
    history.show(view);
    widgettest::waitUntilShown(history.window(), "turns-history-table");
    widgettest::waitForLayout(history.window());
    widgettest::saveScreenshot(history.window(), "demo_cafe_shift_history.png");
  }

  // The administrator's first screen over the café's 180 days.
  press("root-rail-dashboard");
  shown("dashboard-today");
  widgettest::waitForLayout(win(), 4);
  widgettest::saveScreenshot(win(), "demo_cafe_dashboard.png");

  // A demo cashier signs in with it: the till opens on today's turn.
  device.signOut(signOutQuestion(true).message);
  device.signIn("Caleb Turner", password);
  // The bar tells of the open turn; the till (no refusal) sells in it.
  // (The bar learns of the turn once the signed-in session has read it.)
  ASSERT_TRUE(runUntil([&] {
    return widgettest::countVisibleLabels(shown("app-bar-desktop"), std::string(currentL10n()->sTurnoActivo())) == 1;
  }));
  press("root-rail-pos");
  shown("sales-screen");
  EXPECT_EQ(findByName(win(), "root-tab-refused"), nullptr);
  EXPECT_TRUE(runUntil([&] { return widgettest::countVisibleLabels(win(), "Latte") > 0; }))
      << "the till's products";
}

}  // namespace
}  // namespace tarvex
