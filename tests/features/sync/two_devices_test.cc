// SPDX-License-Identifier: MIT
// Two devices of one shop, each a whole application with a data folder of its
// own, on this machine's loopback: the server device on its real port 8080,
// and a client device that finds it through its announcements, compares the
// certificate's fingerprint with the server's dashboard, signs in through it
// and lands on the shell; the connection gate follows the server stopping and
// starting again.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm/label.h>

#include <filesystem>

#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "data/providers/preferences_provider.h"
#include "features/common/theme/component_css.h"
#include "features/shell/root_app.h"
#include "features/support/frame_wait.h"
#include "features/support/widget_harness.h"
#include "features/sync/connection_gate_overlay.h"
#include "features/sync/sync_mode_page.h"
#include "network/client/server_status_probe.h"
#include "network/client/sync_client_connection.h"
#include "network/providers/server_discovery.h"
#include "network/providers/sync_client_session.h"
#include "network/providers/sync_server.h"
#include "network/sync/discovery_protocol.h"
#include "network/sync/sync_operation_mode.h"
#include "network/sync/udp_channel.h"
#include "presentation/auth/auth.h"
#include "support/main_loop_runner.h"
#include "support/manual_clock.h"
#include "support/plain_socket.h"
#include "support/temporary_folder.h"

namespace tarvex {
namespace {

namespace fs = std::filesystem;
using widgettest::findAs;
using widgettest::findByName;
using widgettest::isShown;
using widgettest::runUntil;

// Every datagram goes to the loopback: the shop's network is this machine.
void sendOnLoopback(GSocket* socket, const std::string&, std::uint16_t port, std::string_view bytes) {
  sendDatagram(socket, "127.0.0.1", port, bytes);
}

struct Device {
  Device(const fs::path& folder, std::vector<Override> extra, int width)
      : database(std::make_shared<AppDatabase>(
            AppDatabase::Options{(folder / "my_database.sqlite").string(), nullptr, false})),
        window(width, 720) {
    fs::create_directories(folder);
    const fs::path prefs = folder / "prefs";
    extra.push_back(preferencesStoreProvider.overrideWith([prefs](Ref) { return PreferencesStore::open(prefs); }));
    extra.push_back(databaseProvider.overrideWithValue(database));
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
  Gtk::Widget& shown(const std::string& name) { return widgettest::waitUntilShown(win(), name, std::chrono::seconds(15)); }
  void typeInto(const std::string& name, const std::string& text) { widgettest::typeInto(win(), name, text); }
  void signIn(const std::string& name, const std::string& password) {
    typeInto("auth-user", name);
    typeInto("auth-password", password);
    widgettest::pressKey(win(), GDK_KEY_Return);
    shown("root-page");
  }

  std::shared_ptr<AppDatabase> database;
  widgettest::TestWindow window;
  std::unique_ptr<RootApp> app;
};

bool gateRaisedOn(Device& device) {
  Gtk::Widget* layer = findByName(device.win(), "connection-gate-layer");
  return layer != nullptr && isShown(*layer);
}

class TwoDevicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const int taken = testing::bindPlainSocket(SOCK_STREAM, DiscoveryProtocol::kServerPort, true);
    if (taken < 0) GTEST_SKIP() << "port " << DiscoveryProtocol::kServerPort << " is in use on this machine";
    ::close(taken);
    installAppTheme(ThemeBrightness::light);

    SyncServerOptions serverOptions;  // the real port
    serverOptions.webSocket.dataFolder = folder.path() / "server" / "data";
    serverOptions.announcement.listenPort = static_cast<std::uint16_t>(serverUdpPort);
    serverOptions.announcement.destinationPort = static_cast<std::uint16_t>(clientUdpPort);
    serverOptions.announcement.interfaces = [] { return std::vector<Ipv4InterfaceAddress>{}; };
    serverOptions.announcement.send = sendOnLoopback;
    server = std::make_unique<Device>(folder.path() / "server",
                                      std::vector<Override>{syncServerOptionsProvider.overrideWithValue(serverOptions)},
                                      1280);

    ServerDiscoveryOptions discovery;
    discovery.listenPort = static_cast<std::uint16_t>(clientUdpPort);
    discovery.destinationPort = static_cast<std::uint16_t>(serverUdpPort);
    discovery.interfaces = [] { return std::vector<Ipv4InterfaceAddress>{}; };
    discovery.send = sendOnLoopback;
    discovery.scan.interfaces = discovery.interfaces;
    client = std::make_unique<Device>(
        folder.path() / "client",
        std::vector<Override>{
            serverDiscoveryProvider.overrideWith([discovery](Ref&) {
              return std::make_shared<ServerDiscovery>(
                  [discovery] { return std::make_shared<ServerDiscoveryService>(discovery); });
            }),
            syncClientOptionsProvider.overrideWithValue(
                SyncClientOptions{.clock = clientClock, .locale = [] { return std::string("es"); }})},
        1280);
  }
  void TearDown() override {
    if (client) testing::runUntilComplete(client->container().read(syncClientProvider.notifier())->disconnect());
    client.reset();
    dashboardWindow.reset();
    if (server) testing::runUntilComplete(server->container().read(syncServerProvider.notifier())->stop());
    server.reset();
  }

  testing::TemporaryFolder folder;
  int serverUdpPort = testing::freeUdpPort();
  int clientUdpPort = testing::freeUdpPort();
  std::shared_ptr<testing::ManualClock> clientClock = std::make_shared<testing::ManualClock>();
  std::unique_ptr<Device> server;
  std::unique_ptr<Device> client;
  std::unique_ptr<widgettest::TestWindow> dashboardWindow;
};

TEST_F(TwoDevicesTest, AClientFindsTheServerComparesItsFingerprintSignsInAndFollowsTheServerGoingAndComing) {
  // The server device: its first start, the administrator, the shell.
  widgettest::clickCentre(server->shown("startup-server-card"));
  server->typeInto("admin-setup-name", "Jefe");
  server->typeInto("admin-setup-password", "clave-1");
  server->typeInto("admin-setup-confirm", "clave-1");
  widgettest::pressKey(server->win(), GDK_KEY_Return);
  server->signIn("Jefe", "clave-1");
  auto probing = probeServerStatus("127.0.0.1", DiscoveryProtocol::kServerPort, systemClock(), std::chrono::seconds(5));
  ASSERT_TRUE(testing::runUntilComplete(std::move(probing)).has_value()) << "port 8080 answers";

  // Its dashboard, where the user reads the certificate's fingerprint.
  dashboardWindow = std::make_unique<widgettest::TestWindow>(1280, 900);
  auto* dashboard = Gtk::make_managed<SyncModePage>(server->container());
  dashboardWindow->show(*dashboard);
  ASSERT_TRUE(runUntil([&] { return isShown(*findByName(*dashboard, "sync-server-fingerprint")); }));
  const std::string fingerprint = widgettest::labelTextOf(*dashboard, "sync-server-fingerprint");
  ASSERT_FALSE(fingerprint.empty());

  // The client device: the client choice, the server found on the network.
  widgettest::clickCentre(client->shown("startup-client-card"));
  Gtk::Widget& found = client->shown("client-setup-server-0");
  widgettest::waitForLayout(client->win());
  widgettest::clickCentre(found);
  client->shown("client-setup-fingerprint");
  EXPECT_EQ(widgettest::labelTextOf(client->win(), "client-setup-fingerprint-text"), fingerprint)
      << "the fingerprint the client shows is the dashboard's";
  EXPECT_EQ(client->container().read(syncClientProvider).state, SyncClientState::disconnected)
      << "nothing is connected before the user confirms";
  widgettest::clickCentre(client->shown("client-setup-fingerprint-confirm"));

  // Signed in through the server, on the server's own administrator.
  client->signIn("Jefe", "clave-1");
  EXPECT_EQ(client->container().read(syncModeProvider), SyncOperationMode::client);
  EXPECT_EQ(client->container().read(signInProvider.notifier())->state().user->name, "Jefe");
  EXPECT_FALSE(gateRaisedOn(*client));
  widgettest::waitForLayout(client->win());
  widgettest::saveScreenshot(client->win(), "client_root_view.png");

  // The server stops: the client's shell is covered until it comes back.
  widgettest::clickCentre(*findByName(*dashboard, "sync-server-stop"));
  ASSERT_TRUE(runUntil([&] { return gateRaisedOn(*client); }, std::chrono::seconds(15)));
  EXPECT_NE(client->container().read(syncClientProvider).state, SyncClientState::connected);

  widgettest::clickCentre(*findByName(*dashboard, "sync-server-start"));
  ASSERT_TRUE(runUntil([&] { return server->container().read(syncServerProvider).isRunning; }));
  // The client's first attempt comes after its first back-off delay; the
  // connection itself then runs on the real network.
  ASSERT_TRUE(client->container().read(syncClientProvider.notifier())->connection()->isReconnectPending());
  clientClock->advance(SyncClient::reconnectDelay(1));
  ASSERT_TRUE(runUntil([&] { return !gateRaisedOn(*client); }, std::chrono::seconds(15)));
  EXPECT_EQ(client->container().read(syncClientProvider).state, SyncClientState::connected);
  EXPECT_TRUE(isShown(*findByName(client->win(), "root-page")));
}

}  // namespace
}  // namespace tarvex
