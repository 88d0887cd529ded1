// SPDX-License-Identifier: MIT
#pragma once
// Two devices of one shop, each a whole application with a data folder of its
// own, on this machine's loopback: the server device on its real port 8080 and
// a client device that finds it through its announcements. A test adds its
// own overrides for either device (serverOverrides, clientOverrides) before
// TwoDevicesFixture::SetUp runs.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/providers/provider_container.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "data/providers/preferences_provider.h"
#include "features/common/theme/component_css.h"
#include "features/shell/root_app.h"
#include "features/support/frame_wait.h"
#include "features/support/server_device.h"
#include "features/support/widget_harness.h"
#include "network/client/sync_client_connection.h"
#include "network/providers/server_discovery.h"
#include "network/providers/sync_settings.h"
#include "network/providers/sync_client_session.h"
#include "network/providers/sync_server.h"
#include "network/sync/discovery_protocol.h"
#include "network/sync/udp_channel.h"
#include "support/main_loop_runner.h"
#include "support/manual_clock.h"
#include "support/plain_socket.h"
#include "support/temporary_folder.h"
#include "support/test_server_certificate.h"
#include "support/steady_database.h"

namespace tarvex::widgettest {

// Every datagram goes to the loopback: the shop's network is this machine.
inline void sendOnLoopback(GSocket* socket, const std::string&, std::uint16_t port, std::string_view bytes) {
  sendDatagram(socket, "127.0.0.1", port, bytes);
}

/// One device: its database file and preferences in `folder`, its RootApp in
/// a window of its own.
struct Device {
  Device(const std::filesystem::path& folder, std::vector<Override> extra, int width)
      : database(std::make_shared<AppDatabase>(
            testing::steadyDatabaseOptions((folder / "my_database.sqlite").string()))),
        window(width, 720, TestWindow::Frame::launcher) {
    std::filesystem::create_directories(folder);
    const std::filesystem::path prefs = folder / "prefs";
    extra.push_back(preferencesStoreProvider.overrideWith([prefs](Ref) { return PreferencesStore::open(prefs); }));
    extra.push_back(databaseProvider.overrideWithValue(database));
    for (Override& clock : stoppedScreenClocks()) extra.push_back(std::move(clock));
    app = std::make_unique<RootApp>(RootAppOptions{.overrides = std::move(extra)});
    window.show(app->widget());
  }
  ~Device() {
    app.reset();
    testing::runFor(std::chrono::milliseconds(50));  // the closing handshakes
    testing::runUntilComplete(database->close());
  }

  Gtk::Window& win() { return window.window(); }
  ProviderContainer& container() { return app->container(); }
  Gtk::Widget& shown(const std::string& name) { return widgettest::waitUntilShown(win(), name); }
  void typeInto(const std::string& name, const std::string& text) { widgettest::typeInto(win(), name, text); }
  void signIn(const std::string& name, const std::string& password) {
    typeInto("auth-user", name);
    typeInto("auth-password", password);
    widgettest::pressKey(win(), GDK_KEY_Return);
    shown("root-page");
  }
  /// Through the user menu of the desktop bar, confirming the question, until
  /// `next` shows: the sign-in form, or on a client the start-up choice (its
  /// sign-out leaves the server).
  void signOut(const std::string& next = "auth-user") {
    widgettest::waitForLayout(win());
    widgettest::clickCentre(*findByName(shown("app-bar-desktop"), "user-menu-button"));
    shown("user-menu");
    widgettest::waitForLayout(win());
    widgettest::clickCentre(shown("user-menu-logout"));
    shown("binary-positive");
    widgettest::waitForLayout(win());
    widgettest::clickCentre(shown("binary-positive"));
    shown(next);
  }

  std::shared_ptr<AppDatabase> database;
  widgettest::TestWindow window;
  std::unique_ptr<RootApp> app;
};

/// The server device and the client device, both at their first start.
class TwoDevicesFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The server listens on the real port: the tests of this fixture that
    // CTest runs side by side in other processes take turns.
    portTurn_ = ::open("/tmp/tarvex-tests-server-port.lock", O_CREAT | O_RDWR | O_CLOEXEC, 0666);
    if (portTurn_ >= 0) ::flock(portTurn_, LOCK_EX);
    const int taken = testing::bindPlainSocket(SOCK_STREAM, DiscoveryProtocol::kServerPort, true);
    if (taken < 0) GTEST_SKIP() << "port " << DiscoveryProtocol::kServerPort << " is in use on this machine";
    ::close(taken);
    installAppTheme(ThemeBrightness::light);

    SyncServerOptions serverOptions;  // the real port
    serverOptions.webSocket.dataFolder = folder.path() / "server" / "data";
    testing::placeTestServerCertificate(serverOptions.webSocket.dataFolder);  // the same fingerprint on every run
    serverOptions.announcement.listenPort = static_cast<std::uint16_t>(serverUdpPort);
    serverOptions.announcement.destinationPort = static_cast<std::uint16_t>(clientUdpPort);
    serverOptions.announcement.interfaces = [] { return std::vector<Ipv4InterfaceAddress>{}; };
    serverOptions.announcement.send = sendOnLoopback;
    serverOverrides.push_back(syncServerOptionsProvider.overrideWithValue(serverOptions));
    server = std::make_unique<Device>(folder.path() / "server", std::move(serverOverrides), 1280);

    ServerDiscoveryOptions discovery;
    discovery.listenPort = static_cast<std::uint16_t>(clientUdpPort);
    discovery.destinationPort = static_cast<std::uint16_t>(serverUdpPort);
    discovery.interfaces = [] { return std::vector<Ipv4InterfaceAddress>{}; };
    discovery.send = sendOnLoopback;
    discovery.scan.interfaces = discovery.interfaces;
    clientOverrides.push_back(serverDiscoveryProvider.overrideWith([discovery](Ref&) {
      return std::make_shared<ServerDiscovery>([discovery] { return std::make_shared<ServerDiscoveryService>(discovery); });
    }));
    clientOverrides.push_back(syncClientOptionsProvider.overrideWithValue(
        SyncClientOptions{.clock = clientClock, .locale = [] { return std::string("es"); }}));
    client = std::make_unique<Device>(folder.path() / "client", std::move(clientOverrides), 1280);
    // The terminal was named before (a new one gets a random name).
    testing::runUntilComplete(client->container().read(syncSettingsProvider.notifier())->setClientName("Caja 2"));
  }
  void TearDown() override {
    if (client) testing::runUntilComplete(client->container().read(syncClientProvider.notifier())->disconnect());
    client.reset();
    dashboardWindow.reset();
    if (server) testing::runUntilComplete(server->container().read(syncServerProvider.notifier())->stop());
    server.reset();
    if (portTurn_ >= 0) ::close(portTurn_);  // and with it the lock
    portTurn_ = -1;
  }

  /// The server device's first start: server mode, its administrator, signed in.
  void startServerWithAdministrator(const std::string& name, const std::string& password) {
    widgettest::clickCentre(server->shown("startup-server-card"));
    server->typeInto("admin-setup-name", name);
    server->typeInto("admin-setup-password", password);
    server->typeInto("admin-setup-confirm", password);
    widgettest::pressKey(server->win(), GDK_KEY_Return);
    server->signIn(name, password);
  }
  /// The client device's first start: client mode, the server found on the
  /// network and its fingerprint confirmed; the sign-in form shows next.
  void joinClientToServer() {
    widgettest::clickCentre(client->shown("startup-client-card"));
    Gtk::Widget& found = client->shown("client-setup-server-0");
    widgettest::waitForLayout(client->win());
    widgettest::clickCentre(found);
    widgettest::clickCentre(client->shown("client-setup-fingerprint-confirm"));
  }
  /// After a sign-out: the client set-up offers the last server, whose
  /// unchanged fingerprint connects without asking; the sign-in form shows next.
  void rejoinLastServer() {
    widgettest::clickCentre(client->shown("startup-client-card"));
    Gtk::Widget& last = client->shown("client-setup-last-server");
    widgettest::waitForLayout(client->win());
    widgettest::clickCentre(last);
    client->shown("auth-user");
  }

  testing::TemporaryFolder folder;
  int serverUdpPort = testing::freeUdpPort();
  int clientUdpPort = testing::freeUdpPort();
  std::shared_ptr<testing::ManualClock> clientClock = std::make_shared<testing::ManualClock>();
  std::vector<Override> serverOverrides;
  std::vector<Override> clientOverrides;
  std::unique_ptr<Device> server;
  std::unique_ptr<Device> client;
  std::unique_ptr<widgettest::TestWindow> dashboardWindow;

 private:
  int portTurn_ = -1;
};

}  // namespace tarvex::widgettest
