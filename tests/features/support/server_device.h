// SPDX-License-Identifier: MIT
#pragma once
// A whole application on a data folder of its own, in the window the launcher
// makes, driven through its first start as a shop's server: the mode choice,
// the first administrator, the sign-in and the sign-out of the user menu. Its
// sync server listens on a free port and announces nothing.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/database/app_database.h"
#include "data/providers/auth_provider.h"
#include "data/providers/database_providers.h"
#include "data/providers/preferences_provider.h"
#include "features/shell/root_app.h"
#include "features/support/frame_wait.h"
#include "features/support/stopped_screen_clocks.h"
#include "features/support/widget_harness.h"
#include "network/providers/sync_server.h"
#include "repositories/working_turns/working_turn_repository_provider.h"
#include "support/main_loop_runner.h"
#include "support/manual_clock.h"
#include "support/plain_socket.h"
#include "support/steady_database.h"
#include "support/temporary_folder.h"
#include "support/test_server_certificate.h"

namespace tarvex::widgettest {

/// The overrides of a server device on `folder`: its preferences, its
/// database and its sync server on a free port with the tests' certificate,
/// timed by `clock`.
inline std::vector<Override> serverDeviceOverrides(const std::filesystem::path& folder,
                                                   std::shared_ptr<AppDatabase> database,
                                                   std::shared_ptr<testing::ManualClock> clock) {
  SyncServerOptions options;
  options.webSocket.port = testing::freeTcpPort();
  options.webSocket.dataFolder = folder / "data";
  testing::placeTestServerCertificate(options.webSocket.dataFolder);  // the same fingerprint on every run
  options.webSocket.clock = clock;
  options.announcement.listenPort = 0;
  options.announcement.clock = clock;
  options.announcement.interfaces = [] { return std::vector<Ipv4InterfaceAddress>{}; };
  options.announcement.send = [](GSocket*, const std::string&, std::uint16_t, std::string_view) {};
  const std::filesystem::path prefs = folder / "prefs";
  std::vector<Override> overrides{
      preferencesStoreProvider.overrideWith([prefs](Ref) { return PreferencesStore::open(prefs); }),
      databaseProvider.overrideWithValue(std::move(database)), syncServerOptionsProvider.overrideWithValue(options)};
  for (Override& clock : stoppedScreenClocks()) overrides.push_back(std::move(clock));
  return overrides;
}

class ServerDevice {
 public:
  /// `extra` overrides come first, so they win over the device's own.
  explicit ServerDevice(std::vector<Override> extra = {}, int width = 1280, int height = 720)
      : window_(std::make_unique<TestWindow>(width, height, TestWindow::Frame::launcher)) {
    std::vector<Override> overrides = std::move(extra);
    for (Override& own : serverDeviceOverrides(folder_.path(), database_, clock_)) overrides.push_back(std::move(own));
    app_ = std::make_unique<RootApp>(RootAppOptions{.overrides = std::move(overrides)});
  }
  ~ServerDevice() {
    testing::runUntilComplete(app_->container().read(syncServerProvider.notifier())->stop());
    window_.reset();
    app_.reset();
    testing::runUntilComplete(database_->close());
  }

  AppDatabase& database() { return *database_; }
  testing::ManualClock& clock() { return *clock_; }
  RootApp& app() { return *app_; }
  ProviderContainer& container() { return app_->container(); }
  TestWindow& testWindow() { return *window_; }
  Gtk::Window& win() { return window_->window(); }
  Gtk::Widget& shown(const std::string& name) { return waitUntilShown(win(), name); }
  void typeInto(const std::string& name, const std::string& text) { widgettest::typeInto(win(), name, text); }

  /// Shows the application and goes the plain way through the first start:
  /// server, the administrator `name`, signed in as them.
  void startAsServerWithAdministrator(const std::string& name, const std::string& password) {
    window_->show(app_->widget());
    clickCentre(shown("startup-server-card"));
    typeInto("admin-setup-name", name);
    typeInto("admin-setup-password", password);
    typeInto("admin-setup-confirm", password);
    pressKey(win(), GDK_KEY_Return);
    signIn(name, password);
  }
  /// Opens a turn for the signed-in user, as the turn's dialog would, and
  /// waits until the bar shows it open.
  void openTurnForSignedInUser() {
    auto opening = container().read(workingTurnRepositoryProvider)
                       ->create(WorkingTurn{.id = "", .openedByUserId = container().read(authProvider)->id,
                                            .startTime = DateTime::now(), .initialCash = 0});
    ASSERT_TRUE(testing::runUntilComplete(std::move(opening)).success);
    ASSERT_TRUE(runUntil([&] { return labelTextOf(win(), "shift-pill-text") == "Turno Activo"; }));
  }
  void signIn(const std::string& name, const std::string& password) {
    typeInto("auth-user", name);
    typeInto("auth-password", password);
    pressKey(win(), GDK_KEY_Return);
    shown("root-page");
    waitForLayout(win());
  }
  /// Through the user menu of the desktop bar; the question must be `question`.
  void signOut(const std::string& question) {
    clickCentre(*findByName(shown("app-bar-desktop"), "user-menu-button"));
    shown("user-menu");
    waitForLayout(win());
    clickCentre(shown("user-menu-logout"));
    shown("dialog-message");
    EXPECT_EQ(labelTextOf(win(), "dialog-message"), question);
    waitForLayout(win());
    clickCentre(shown("binary-positive"));
    shown("auth-user");
  }

 private:
  testing::TemporaryFolder folder_;
  std::shared_ptr<AppDatabase> database_ =
      std::make_shared<AppDatabase>(testing::steadyDatabaseOptions((folder_.path() / "my_database.sqlite").string()));
  std::shared_ptr<testing::ManualClock> clock_ = std::make_shared<testing::ManualClock>();
  std::unique_ptr<RootApp> app_;
  std::unique_ptr<TestWindow> window_;
};

}  // namespace tarvex::widgettest
