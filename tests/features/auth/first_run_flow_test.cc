// SPDX-License-Identifier: MIT
// From an empty data folder to the shell, as a user goes: the choice of
// server mode (the real sync server starts), the first administrator's
// set-up, the sign-in, and the root view on its first tab.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include "core/l10n/app_localizations.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "data/providers/preferences_provider.h"
#include "features/common/layout/kit_button.h"
#include "features/common/theme/component_css.h"
#include "features/shell/navigation/stack_navigator.h"
#include "features/shell/root_app.h"
#include "features/support/frame_wait.h"
#include "features/support/widget_harness.h"
#include "network/providers/sync_server.h"
#include "network/sync/sync_operation_mode.h"
#include "presentation/auth/auth.h"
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

int visibleLabelsReading(Gtk::Widget& root, const std::string& text) {
  if (!root.get_visible()) return 0;
  int count = 0;
  if (auto* label = dynamic_cast<Gtk::Label*>(&root); label != nullptr && label->get_text() == text) ++count;
  for (Gtk::Widget* child : widgettest::childrenOf(root)) count += visibleLabelsReading(*child, text);
  return count;
}

std::vector<Override> deviceOverrides(const std::filesystem::path& folder, std::shared_ptr<AppDatabase> database,
                                      std::shared_ptr<testing::ManualClock> clock) {
  SyncServerOptions options;
  options.webSocket.port = testing::freeTcpPort();
  options.webSocket.dataFolder = folder / "data";
  options.webSocket.clock = clock;
  options.announcement.listenPort = 0;
  options.announcement.clock = clock;
  options.announcement.interfaces = [] { return std::vector<Ipv4InterfaceAddress>{}; };
  options.announcement.send = [](GSocket*, const std::string&, std::uint16_t, std::string_view) {};
  const std::filesystem::path prefs = folder / "prefs";
  return {preferencesStoreProvider.overrideWith([prefs](Ref) { return PreferencesStore::open(prefs); }),
          databaseProvider.overrideWithValue(std::move(database)), syncServerOptionsProvider.overrideWithValue(options)};
}

class FirstRunFlowTest : public ::testing::Test {
 protected:
  FirstRunFlowTest() { installAppTheme(ThemeBrightness::light); }
  ~FirstRunFlowTest() override {
    testing::runUntilComplete(app->container().read(syncServerProvider.notifier())->stop());
    window.reset();
    app.reset();
    testing::runUntilComplete(database->close());
  }

  Gtk::Window& win() { return window->window(); }
  Gtk::Widget& shown(const std::string& name) {
    Gtk::Widget* widget = nullptr;
    runUntil(
        [&] {
          widget = findByName(win(), name);
          return widget != nullptr && isShown(*widget);
        },
        std::chrono::seconds(10));
    EXPECT_TRUE(widget != nullptr && isShown(*widget)) << name;
    if (widget == nullptr) throw std::runtime_error(name + " never showed");
    return *widget;
  }
  // Clicks into a field and types, replacing what it held.
  void typeInto(const std::string& name, const std::string& text) {
    widgettest::clickCentre(shown(name));
    widgettest::pump();
    widgettest::pressKey(win(), GDK_KEY_a, Gdk::CONTROL_MASK);
    widgettest::typeText(win(), text);
    widgettest::pump();
  }
  bool enabled(const std::string& name) { return findByName(win(), name)->get_sensitive(); }

  testing::TemporaryFolder folder;
  std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>(
      AppDatabase::Options{(folder.path() / "my_database.sqlite").string(), nullptr, false});
  std::shared_ptr<testing::ManualClock> clock = std::make_shared<testing::ManualClock>();
  std::unique_ptr<RootApp> app =
      std::make_unique<RootApp>(RootAppOptions{.overrides = deviceOverrides(folder.path(), database, clock)});
  std::unique_ptr<widgettest::TestWindow> window = std::make_unique<widgettest::TestWindow>(1280, 720);
};

TEST_F(FirstRunFlowTest, ServerChoiceAdminSetupAndSignInLeadToTheShell) {
  auto l10n = currentL10n();
  window->show(app->widget());
  widgettest::clickCentre(shown("startup-server-card"));

  // No administrator yet: the set-up, with a way back.
  shown("admin-setup-name");
  EXPECT_TRUE(isShown(*findByName(win(), "admin-setup-back")));
  EXPECT_EQ(app->container().read(syncModeProvider), SyncOperationMode::server);
  EXPECT_TRUE(app->container().read(syncServerProvider).isRunning);
  EXPECT_FALSE(enabled("admin-setup-submit"));
  typeInto("admin-setup-name", "Jefe");
  typeInto("admin-setup-password", "clave-1");
  typeInto("admin-setup-confirm", "clave-2");
  EXPECT_FALSE(enabled("admin-setup-submit"));
  EXPECT_EQ(visibleLabelsReading(win(), std::string(l10n->sLasContrasenasNoCoinciden())), 1);
  typeInto("admin-setup-confirm", "clave-1");
  EXPECT_TRUE(enabled("admin-setup-submit"));
  widgettest::waitForLayout(win());
  widgettest::saveScreenshot(win(), "admin_setup.png");
  widgettest::pressKey(win(), GDK_KEY_Return);  // Enter in the confirmation creates it

  // The sign-in follows; a name in another case does not sign in.
  shown("auth-user");
  EXPECT_EQ(app->navigator().stackNames(), (std::vector<std::string>{"StartupModeRoute", "AdminSetupRoute", "AuthRoute"}));
  EXPECT_FALSE(enabled("auth-submit"));
  typeInto("auth-user", "jefe");
  typeInto("auth-password", "clave-1");
  EXPECT_TRUE(enabled("auth-submit"));
  widgettest::waitForLayout(win());
  widgettest::saveScreenshot(win(), "sign_in.png");
  widgettest::clickCentre(*findByName(win(), "auth-submit"));
  const std::string refused(AppException::invalidCredentials().message());
  ASSERT_TRUE(runUntil([&] { return visibleLabelsReading(app->overlay(), refused) == 1; }));
  EXPECT_FALSE(app->container().read(signInProvider.notifier())->state().signedIn());
  EXPECT_TRUE(isShown(*findByName(win(), "auth-user")));

  typeInto("auth-user", "Jefe");
  widgettest::clickCentre(*findByName(win(), "auth-password"));
  widgettest::pressKey(win(), GDK_KEY_Return);
  shown("root-page");
  shown("placeholder-DashboardRoute");  // an administrator's first tab
  EXPECT_EQ(app->navigator().stackNames(), std::vector<std::string>{"RootRoute"});
  EXPECT_EQ(app->container().read(signInProvider.notifier())->state().user->name, "Jefe");

  // Signing out on a server asks for a sign-in again, the shell of the
  // previous user gone; the next sign-in opens a new one.
  testing::runUntilComplete(app->container().read(signInProvider.notifier())->logout());
  shown("auth-user");
  EXPECT_EQ(app->navigator().stackNames(), std::vector<std::string>{"AuthRoute"});
  EXPECT_EQ(app->container().read(syncModeProvider), SyncOperationMode::server);
  typeInto("auth-user", "Jefe");
  typeInto("auth-password", "clave-1");
  widgettest::pressKey(win(), GDK_KEY_Return);
  shown("root-page");
  EXPECT_EQ(app->navigator().stackNames(), std::vector<std::string>{"RootRoute"});
}

TEST_F(FirstRunFlowTest, BackFromTheAdminSetupStopsTheServerAndShowsTheModeChoiceAgain) {
  window->show(app->widget());
  widgettest::clickCentre(shown("startup-server-card"));
  widgettest::clickCentre(shown("admin-setup-back"));
  ASSERT_TRUE(runUntil([&] { return app->navigator().stackNames() == std::vector<std::string>{"StartupModeRoute"}; }));
  shown("startup-client-card");
  EXPECT_FALSE(app->container().read(syncServerProvider).isRunning);
  EXPECT_EQ(app->container().read(syncModeProvider), SyncOperationMode::local);
}

}  // namespace
}  // namespace tarvex
