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

#include "core/l10n/app_exception.h"
#include "features/support/frame_wait.h"
#include "features/support/loading_wait.h"
#include "features/support/two_devices.h"
#include "features/support/widget_harness.h"
#include "features/sync/connection_gate_overlay.h"
#include "features/sync/sync_mode_page.h"
#include "network/client/server_status_probe.h"
#include "network/client/sync_client_connection.h"
#include "network/providers/sync_client_session.h"
#include "network/providers/sync_server.h"
#include "network/sync/discovery_protocol.h"
#include "network/sync/sync_operation_mode.h"
#include "presentation/auth/auth.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

using widgettest::findByName;
using widgettest::isShown;
using widgettest::runUntil;
using widgettest::Device;

bool gateRaisedOn(Device& device) {
  Gtk::Widget* layer = findByName(device.win(), "connection-gate-layer");
  return layer != nullptr && isShown(*layer);
}

class TwoDevicesTest : public widgettest::TwoDevicesFixture {};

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
  EXPECT_TRUE(runUntil([&] { return !widgettest::spinnerShown(client->win()); })) << "the dashboard's reads end";
  widgettest::waitForLayout(client->win());
  widgettest::saveScreenshot(client->win(), "client_root_view.png");

  // The server stops: the client's shell is covered until it comes back.
  widgettest::clickCentre(*findByName(*dashboard, "sync-server-stop"));
  ASSERT_TRUE(runUntil([&] { return gateRaisedOn(*client); }));
  EXPECT_NE(client->container().read(syncClientProvider).state, SyncClientState::connected);

  widgettest::clickCentre(*findByName(*dashboard, "sync-server-start"));
  ASSERT_TRUE(runUntil([&] { return server->container().read(syncServerProvider).isRunning; }));
  // The client's first attempt comes after its first back-off delay; the
  // connection itself then runs on the real network.
  ASSERT_TRUE(client->container().read(syncClientProvider.notifier())->connection()->isReconnectPending());
  clientClock->advance(SyncClient::reconnectDelay(1));
  ASSERT_TRUE(runUntil([&] { return !gateRaisedOn(*client); }));
  EXPECT_EQ(client->container().read(syncClientProvider).state, SyncClientState::connected);
  EXPECT_TRUE(isShown(*findByName(client->win(), "root-page")));
}

TEST_F(TwoDevicesTest, AWrongPasswordOnTheClientSaysSoAndTheNextCashierReturnsToThePinnedServerWithoutPairing) {
  startServerWithAdministrator("Jefe", "clave-1");
  joinClientToServer();

  // The server refuses the password: the client says so, as the server does.
  client->typeInto("auth-user", "Jefe");
  client->typeInto("auth-password", "mala");
  widgettest::pressKey(client->win(), GDK_KEY_Return);
  const std::string wrong = AppException::invalidCredentials().message();
  ASSERT_TRUE(runUntil([&] { return widgettest::countVisibleLabels(client->app->overlay(), wrong) == 1; }));
  EXPECT_EQ(widgettest::countVisibleLabels(client->app->overlay(), AppException::unknown().message()), 0);
  EXPECT_FALSE(client->container().read(signInProvider.notifier())->state().signedIn());

  // Signed in, the notice of the wrong password is gone.
  client->signIn("Jefe", "clave-1");
  EXPECT_TRUE(runUntil([&] { return widgettest::countVisibleLabels(client->app->overlay(), wrong) == 0; }));

  // A change of cashier: the client set-up offers the last server, and its
  // unchanged fingerprint connects without asking again.
  client->signOut("startup-client-card");
  widgettest::clickCentre(client->shown("startup-client-card"));
  Gtk::Widget& last = client->shown("client-setup-last-server");
  EXPECT_EQ(widgettest::labelTextOf(last, "client-setup-last-server-address"),
            "127.0.0.1:" + std::to_string(DiscoveryProtocol::kServerPort));
  widgettest::waitForLayout(client->win());
  widgettest::saveScreenshot(client->win(), "client_setup_last_server.png");
  widgettest::clickCentre(last);
  bool askedAgain = false;
  ASSERT_TRUE(runUntil(
      [&] {
        if (Gtk::Widget* box = findByName(client->win(), "client-setup-fingerprint"); box != nullptr && isShown(*box))
          askedAgain = true;
        Gtk::Widget* user = findByName(client->win(), "auth-user");
        return user != nullptr && isShown(*user);
      }));
  EXPECT_FALSE(askedAgain);
  client->signIn("Jefe", "clave-1");
  EXPECT_EQ(client->container().read(syncModeProvider), SyncOperationMode::client);
}

}  // namespace
}  // namespace tarvex
