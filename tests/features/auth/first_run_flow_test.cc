// SPDX-License-Identifier: MIT
// From an empty data folder to the shell, as a user goes: the choice of
// server mode (the real sync server starts), the first administrator's
// set-up, the sign-in, and the root view on its first tab.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include <algorithm>

#include "core/l10n/app_localizations.h"
#include "data/daos/audit_logs_dao.h"
#include "data/daos/users_dao.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "data/providers/preferences_provider.h"
#include "features/common/layout/kit_button.h"
#include "features/common/theme/component_css.h"
#include "features/shell/navigation/stack_navigator.h"
#include "features/shell/root_app.h"
#include "features/support/frame_wait.h"
#include "features/support/server_device.h"
#include "features/support/widget_harness.h"
#include "network/client/server_status_probe.h"
#include "network/providers/sync_server.h"
#include "network/sync/sync_operation_mode.h"
#include "presentation/auth/auth.h"
#include "repositories/working_turns/working_turn_repository_provider.h"
#include "support/main_loop_runner.h"
#include "support/manual_clock.h"
#include "support/plain_socket.h"
#include "support/temporary_folder.h"

namespace tarvex {
namespace {

using widgettest::findAs;
using widgettest::findByName;
using widgettest::isShown;
using widgettest::runUntil;

// Drives the whole application through its window on a ServerDevice, with clicks and typed keys,
// and compares what the widgets show with the state behind them: the providers, the navigator's
// stack and the database. Pages open asynchronously, so a test first waits for a named widget or a
// condition and only then checks the state. The fixture's small methods forward to the device,
// while visibleTabs and grantedModules produce two lists in the same order, one from the rail and
// one from the database, that can be compared directly.
constexpr TarvexModules kModules[] = {TarvexModules::dashboard, TarvexModules::pos,      TarvexModules::inventory,
                                      TarvexModules::reports,   TarvexModules::management, TarvexModules::settings,
                                      TarvexModules::comandas};

class FirstRunFlowTest : public ::testing::Test {
 protected:
  // The members below are built before this body runs, so the device and its application already
  // exist when the theme is installed.
  FirstRunFlowTest() { installAppTheme(ThemeBrightness::light); }

  Gtk::Window& win() { return device.win(); }
  Gtk::Widget& shown(const std::string& name) { return device.shown(name); }
  void typeInto(const std::string& name, const std::string& text) { device.typeInto(name, text); }
  // The widget must exist, since the lookup is dereferenced unchecked. get_sensitive reads the
  // widget's own flag and ignores an insensitive parent.
  bool enabled(const std::string& name) { return findByName(win(), name)->get_sensitive(); }
  // Needs at least one layer. The last one is the layer opened most recently, so this means the
  // dialog only while a dialog is open, and callers wait for the form to be found in it.
  Gtk::Widget& topLayer() { return *app->overlay().layers().back(); }
  void startAsServerWithAdministrator(const std::string& name, const std::string& password) {
    device.startAsServerWithAdministrator(name, password);
  }
  void signIn(const std::string& name, const std::string& password) { device.signIn(name, password); }
  void signOut(const std::string& question) { device.signOut(question); }
  // The modules whose rail buttons show (their order is the shell's, tested with the rail).
  std::vector<TarvexModules> visibleTabs() {
    // A missing button and a hidden one count the same. Walking kModules gives the result that
    // array's order, whatever the order on the rail.
    std::vector<TarvexModules> modules;
    for (TarvexModules module : kModules) {
      Gtk::Widget* button = findByName(win(), "root-rail-" + std::string(enumName(module)));
      if (button != nullptr && isShown(*button)) modules.push_back(module);
    }
    return modules;
  }
  // What the database grants the signed-in user, in declaration order.
  std::vector<TarvexModules> grantedModules() {
    // Needs a signed-in user, because the user is dereferenced without a check.
    const std::string id = app->container().read(signInProvider.notifier())->state().user->id;
    std::vector<TarvexModules> granted;
    for (const Permission& permission : testing::runUntilComplete(database->usersDao().getModulesForUser(id)))
      granted.push_back(permission.module);
    // Vector equality depends on order, so the grants are rearranged to follow kModules: grants
    // read as settings, pos come out as pos, settings. A module granted twice appears once.
    std::vector<TarvexModules> ordered;
    for (TarvexModules module : kModules)
      if (std::find(granted.begin(), granted.end(), module) != granted.end()) ordered.push_back(module);
    return ordered;
  }

  // Must stay the first member, because the three pointers below are initialised from it and point
  // into it for the fixture's whole life.
  widgettest::ServerDevice device;
  RootApp* app = &device.app();
  AppDatabase* database = &device.database();
  widgettest::TestWindow* window = &device.testWindow();
};

TEST_F(FirstRunFlowTest, ServerChoiceAdminSetupAndSignInLeadToTheShell) {
  auto l10n = currentL10n();
  // This test takes the first-run steps one by one, so it shows the window itself instead of
  // calling startAsServerWithAdministrator.
  window->show(app->widget());
  widgettest::clickCentre(shown("startup-server-card"));

  // No administrator yet: the set-up, with a way back.
  shown("admin-setup-name");
  EXPECT_TRUE(isShown(*findByName(win(), "admin-setup-back")));
  // The mode is set and the server is already running before an administrator exists. The card's
  // click alone causes both.
  EXPECT_EQ(app->container().read(syncModeProvider), SyncOperationMode::server);
  EXPECT_TRUE(app->container().read(syncServerProvider).isRunning);
  EXPECT_FALSE(enabled("admin-setup-submit"));
  typeInto("admin-setup-name", "Jefe");
  typeInto("admin-setup-password", "clave-1");
  // One character differs from the password, which must both keep the button disabled and show the
  // mismatch message exactly once.
  typeInto("admin-setup-confirm", "clave-2");
  EXPECT_FALSE(enabled("admin-setup-submit"));
  EXPECT_EQ(widgettest::countVisibleLabels(win(), std::string(l10n->sLasContrasenasNoCoinciden())), 1);
  // The new text has to replace the old: appended, the field would hold clave-2clave-1 and the
  // button would stay disabled.
  typeInto("admin-setup-confirm", "clave-1");
  EXPECT_TRUE(enabled("admin-setup-submit"));
  widgettest::waitForLayout(win());
  widgettest::saveScreenshot(win(), "admin_setup.png");
  widgettest::pressKey(win(), GDK_KEY_Return);  // Enter in the confirmation creates it

  // The sign-in follows; a name in another case does not sign in.
  shown("auth-user");
  // On a first run the sign-in is pushed on top of the two earlier pages, unlike after a sign-out,
  // where it stands alone.
  EXPECT_EQ(app->navigator().stackNames(), (std::vector<std::string>{"StartupModeRoute", "AdminSetupRoute", "AuthRoute"}));
  EXPECT_FALSE(enabled("auth-submit"));
  typeInto("auth-user", "jefe");
  typeInto("auth-password", "clave-1");
  // The button accepts a filled form whose name is wrong. The refusal comes from the sign-in
  // attempt, not from the form.
  EXPECT_TRUE(enabled("auth-submit"));
  widgettest::waitForLayout(win());
  widgettest::saveScreenshot(win(), "sign_in.png");
  widgettest::clickCentre(*findByName(win(), "auth-submit"));
  const std::string refused(AppException::invalidCredentials().message());
  // Waiting for the refusal gives the next check its meaning: before the attempt has ended,
  // signedIn() would be false in any case.
  ASSERT_TRUE(runUntil([&] { return widgettest::countVisibleLabels(app->overlay(), refused) == 1; }));
  EXPECT_FALSE(app->container().read(signInProvider.notifier())->state().signedIn());
  EXPECT_TRUE(isShown(*findByName(win(), "auth-user")));

  // Only the name is typed again, so this sign-in also needs the refused attempt to have left the
  // password in its field.
  typeInto("auth-user", "Jefe");
  // The click moves the focus from the name to the password, so Enter is tried from there.
  widgettest::clickCentre(*findByName(win(), "auth-password"));
  widgettest::pressKey(win(), GDK_KEY_Return);
  shown("root-page");
  shown("dashboard");  // an administrator's first tab
  // Signing in replaces the whole stack, so no set-up or sign-in page is left under the shell.
  EXPECT_EQ(app->navigator().stackNames(), std::vector<std::string>{"RootRoute"});
  EXPECT_EQ(app->container().read(signInProvider.notifier())->state().user->name, "Jefe");

  // Signing out on a server asks for a sign-in again, the shell of the
  // previous user gone; the next sign-in opens a new one.
  testing::runUntilComplete(app->container().read(signInProvider.notifier())->logout());
  shown("auth-user");
  // AuthRoute is alone here: the mode choice is not under it, because the device stays a server
  // after the sign-out.
  EXPECT_EQ(app->navigator().stackNames(), std::vector<std::string>{"AuthRoute"});
  EXPECT_EQ(app->container().read(syncModeProvider), SyncOperationMode::server);
  typeInto("auth-user", "Jefe");
  typeInto("auth-password", "clave-1");
  widgettest::pressKey(win(), GDK_KEY_Return);
  shown("root-page");
  EXPECT_EQ(app->navigator().stackNames(), std::vector<std::string>{"RootRoute"});
}

TEST_F(FirstRunFlowTest, TheAdministratorsCashierSeesOnlyTheirModulesAndEverySignInAndOutIsAudited) {
  startAsServerWithAdministrator("Jefe", "clave-1");
  // The server answers on its port as soon as the mode is chosen.
  const int port = app->container().read(syncServerOptionsProvider).webSocket.port;
  // The port comes from the server's own options, so the probe follows the configured value. A
  // result that holds a value counts as the answer, and its content is not examined.
  auto probing = probeServerStatus("127.0.0.1", port, systemClock(), std::chrono::seconds(5));
  EXPECT_TRUE(testing::runUntilComplete(std::move(probing)).has_value());

  const std::vector<TarvexModules> adminModules = grantedModules();
  // Two empty lists would be equal and prove nothing, so the grants must hold something before
  // they are compared with the rail.
  ASSERT_FALSE(adminModules.empty());
  EXPECT_EQ(visibleTabs(), adminModules) << "the administrator sees exactly the granted modules";

  // Management, its users tab first: a new cashier.
  widgettest::clickCentre(shown("root-rail-management"));
  widgettest::clickCentre(shown("users_create"));
  // The top layer is looked up anew on each pass, because the form's layer is added only after the
  // click.
  ASSERT_TRUE(runUntil([&] { return findByName(topLayer(), "user-form-name") != nullptr; }));
  widgettest::waitForLayout(win());
  // typeText sends keys to the window, so the entry has to hold the focus first.
  findAs<Gtk::Entry>(topLayer(), "user-form-name")->grab_focus();
  widgettest::typeText(win(), "Caja");
  findAs<Gtk::Entry>(topLayer(), "user-form-password")->grab_focus();
  widgettest::typeText(win(), "clave-2");
  // The role is chosen by its id, which does not depend on the language of the row's text.
  findAs<Gtk::ComboBoxText>(topLayer(), "user-form-role")->set_active_id("cashier");
  Gtk::Widget* save = findByName(topLayer(), "user-form-save");
  ASSERT_TRUE(runUntil([&] { return save->is_sensitive(); }));
  widgettest::clickCentre(*save);
  // Searched from the window and not from topLayer(), which means another layer once the form has
  // gone.
  ASSERT_TRUE(runUntil([&] { return findByName(win(), "user-form") == nullptr; }));

  // The exact wording matters: with no turn open the question ends here, and the later sign-out
  // expects a second sentence.
  signOut("¿Estás seguro de cerrar sesión?");
  signIn("Caja", "clave-2");
  const std::vector<TarvexModules> cashierModules = grantedModules();
  ASSERT_FALSE(cashierModules.empty());
  EXPECT_NE(cashierModules, adminModules);
  EXPECT_EQ(visibleTabs(), cashierModules) << "the cashier sees only theirs";

  // A turn the cashier opened stays open, and the sign-out says so.
  const std::string cashierId = app->container().read(signInProvider.notifier())->state().user->id;
  // The turn is made through the repository with the cashier as its opener, so no screen for
  // opening a turn is involved.
  auto opening = app->container().read(workingTurnRepositoryProvider)->create(
      WorkingTurn{.id = "new", .openedByUserId = cashierId, .startTime = DateTime::now(), .initialCash = 50.0});
  ASSERT_TRUE(testing::runUntilComplete(std::move(opening)).success);
  ASSERT_TRUE(runUntil([&] { return isShown(*findByName(win(), "app-bar-desktop")); }));
  widgettest::pump();
  signOut("¿Estás seguro de cerrar sesión? El turno seguirá abierto.");

  // One audit entry per sign-in and per sign-out, each naming its user.
  std::vector<std::string> events;
  auto reading = database->auditLogsDao().getAllLogs(100);
  std::vector<AuditLog> logs = testing::runUntilComplete(std::move(reading));
  std::reverse(logs.begin(), logs.end());  // oldest first
  // Other audited actions are left out. An entry without a user name becomes "login ?" or "logout
  // ?" and fails the comparison.
  for (const AuditLog& log : logs)
    if (log.action == AuditAction::login || log.action == AuditAction::logout)
      events.push_back(std::string(enumName(log.action)) + " " + log.userName.value_or("?"));
  // Comparing the whole list also catches a doubled entry or a wrong order, which a count would
  // miss.
  EXPECT_EQ(events, (std::vector<std::string>{"login Jefe", "logout Jefe", "login Caja", "logout Caja"}));
}

TEST_F(FirstRunFlowTest, BackFromTheAdminSetupStopsTheServerAndShowsTheModeChoiceAgain) {
  window->show(app->widget());
  widgettest::clickCentre(shown("startup-server-card"));
  widgettest::clickCentre(shown("admin-setup-back"));
  // The page closes asynchronously, so the server and the mode are checked only once the stack is
  // back to one route.
  ASSERT_TRUE(runUntil([&] { return app->navigator().stackNames() == std::vector<std::string>{"StartupModeRoute"}; }));
  shown("startup-client-card");
  EXPECT_FALSE(app->container().read(syncServerProvider).isRunning);
  // Going back undoes the choice itself: the mode is local again, not server with a stopped
  // server.
  EXPECT_EQ(app->container().read(syncModeProvider), SyncOperationMode::local);
}

}  // namespace
}  // namespace tarvex

namespace tarvex {
namespace {

TEST_F(FirstRunFlowTest, ChoosingALanguageRetranslatesTheRailTheBarAndTheOpenPageAtOnce) {
  startAsServerWithAdministrator("Jefe", "clave-1");
  widgettest::waitForLayout(win());
  widgettest::clickCentre(shown("root-rail-settings"));
  // Gives null if the named widget is of another type, which the next line turns into a clear
  // failure.
  auto* language = dynamic_cast<Gtk::ComboBoxText*>(&shown("general-settings-locale"));
  ASSERT_NE(language, nullptr);
  auto spanish = lookupAppLocalizations(Locale("es"));
  auto english = lookupAppLocalizations(Locale("en"));
  // The starting language is checked first, since a rail already in English would make the change
  // invisible.
  ASSERT_EQ(widgettest::labelTextOf(*findByName(win(), "root-rail-dashboard"), "root-nav-label"), spanish->sPanel());

  int englishRow = -1;
  int row = 0;
  for (const auto& item : language->get_model()->children()) {
    Glib::ustring text;
    item.get_value(0, text);
    if (text == "English") englishRow = row;
    ++row;
  }
  // A row was found only if the index left -1. Passing -1 to set_active would clear the selection
  // instead of choosing English.
  ASSERT_GE(englishRow, 0);
  language->set_active(englishRow);  // from the drop-down's own signal, on the page that is made again

  // The rail button is looked up on each pass because the widgets are made again. It may be
  // missing for a moment, hence the null check.
  ASSERT_TRUE(runUntil([&] {
    Gtk::Widget* rail = findByName(win(), "root-rail-dashboard");
    return rail != nullptr && widgettest::labelTextOf(*rail, "root-nav-label") == english->sPanel();
  }));
  Gtk::Widget& shell = shown("root-shell");
  EXPECT_EQ(widgettest::countVisibleLabels(shell, std::string(english->sConfiguracion())), 2) << "the rail and the bar";
  // No Spanish text may remain beside the English one, so the old labels are counted as well as
  // the new.
  EXPECT_EQ(widgettest::countVisibleLabels(shell, std::string(spanish->sConfiguracion())), 0);
  EXPECT_EQ(widgettest::countVisibleLabels(shell, std::string(english->sTurnoCerrado())), 1) << "the bar's shift chip";
  EXPECT_EQ(widgettest::countVisibleLabels(shell, std::string(spanish->sTurnoCerrado())), 0);
  // The page made again in English shows the stored choice once it has read it.
  EXPECT_TRUE(runUntil([&] {
    // The pointer taken before the change belongs to the replaced page, so the drop-down is found
    // again by name.
    auto* again = dynamic_cast<Gtk::ComboBoxText*>(findByName(win(), "general-settings-locale"));
    return again != nullptr && again->get_active_text() == "English";
  }));
  widgettest::waitForLayout(win());
  widgettest::saveScreenshot(win(), "settings_in_english.png");
}

TEST_F(FirstRunFlowTest, TheProfileOpenedFromTheUserMenuHasAWayBackToTheShell) {
  startAsServerWithAdministrator("Jefe", "clave-1");
  widgettest::waitForLayout(win());
  widgettest::clickCentre(*findByName(shown("app-bar-desktop"), "user-menu-button"));
  widgettest::waitForLayout(win());
  widgettest::clickCentre(shown("user-menu-profile"));
  shown("user-profile-page");
  // The profile is pushed over the shell and does not replace it, which is what gives its back
  // button somewhere to go.
  EXPECT_EQ(app->navigator().stackNames(), (std::vector<std::string>{"RootRoute", "UserProfileRoute"}));
  widgettest::waitForLayout(win());
  widgettest::clickCentre(shown("user-profile-back"));
  ASSERT_TRUE(runUntil([&] { return app->navigator().stackNames() == std::vector<std::string>{"RootRoute"}; }));
  shown("root-page");
}

}  // namespace
}  // namespace tarvex
