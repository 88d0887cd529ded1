// SPDX-License-Identifier: MIT
// The client set-up against the real sync server on a free port: the typed
// address, the server's certificate shown before anything is pinned, the
// connection and what it records, and a failed connection.
#include "presentation/sync/client_setup_state.h"

#include <gtest/gtest.h>

#include "core/l10n/app_localizations.h"
#include "network/providers/sync_settings.h"
#include "presentation/sync/sync_screens_fixture.h"

namespace tarvex {
namespace {

using testing::runUntil;
using testing::runUntilComplete;
using namespace std::chrono_literals;

// Drives the client set-up from a typed address to a live session. The notifier works on the
// client device's container, and the fixture's server device answers on the test's port once
// startServer has run. connectToAddress leaves a pending server with its fingerprint,
// confirmConnection opens the session, and the outcome arrives through a callback that fills
// reports. Results are read from the notifier's state, the client provider and the saved
// preferences.
class ClientSetupStateTest : public ::testing::Test, public testing::SyncScreensFixture {
 protected:
  ClientSetupStateTest() {
    // Starting in client mode makes the return to local mode in the back arrow test a real change.
    client.container->read(syncModeProvider.notifier())->setClientMode();
    setup = std::make_shared<ClientSetupNotifier>(*client.container, [this](bool ok) { reports.push_back(ok); }, clock);
  }
  // Members are destroyed in reverse order, so reports would go before setup, whose callback
  // writes to it. Resetting setup here drops the test's reference while reports still exists.
  ~ClientSetupStateTest() override { setup.reset(); }

  std::shared_ptr<ClientSetupNotifier> setup;
  std::vector<bool> reports;
};

TEST_F(ClientSetupStateTest, TheServersFingerprintIsShownBeforeTheConnectionAndThenPinned) {
  startServer();
  runUntilComplete(setup->start());
  const std::string suggested = setup->state().deviceName;
  EXPECT_FALSE(suggested.empty()) << "a device without a name gets a suggested one";
  EXPECT_EQ(client.savedPreferences().value("sync_client_name", ""), suggested);

  EXPECT_TRUE(setup->state().addressError) << "an empty field cannot connect";
  setup->setManualEntry(true);
  // The blanks at both ends must not reach the URL: it is expected below without them.
  setup->setAddress(" 127.0.0.1:" + std::to_string(port) + " ");
  EXPECT_FALSE(setup->state().addressError);
  setup->setDeviceName("  Caja 2 ");
  runUntilComplete(setup->connectToAddress());

  // An ASSERT, because the following lines dereference the pending server; on failure it prints
  // the connection error.
  ASSERT_TRUE(setup->state().pendingServer) << setup->state().connectionError.value_or("");
  EXPECT_EQ(setup->state().pendingServer->certificateFingerprint, serverFingerprint());
  EXPECT_EQ(setup->state().pendingServer->name, "Servidor (127.0.0.1:" + std::to_string(port) + ")");
  EXPECT_EQ(setup->state().pendingServer->url, "ws://127.0.0.1:" + std::to_string(port) + "/ws");
  EXPECT_EQ(client.container->read(syncClientProvider).state, SyncClientState::disconnected)
      << "nothing is connected before the user has compared the fingerprint";
  EXPECT_TRUE(reports.empty());
  // The trimmed name is already saved at this point, before the user confirms the connection.
  EXPECT_EQ(client.savedPreferences().value("sync_client_name", ""), "Caja 2");

  runUntilComplete(setup->confirmConnection());
  // The report may come after the confirming task has completed, so the test waits for it for up
  // to five seconds.
  runUntil([&] { return !reports.empty(); }, 5s, "no report of the connection");
  EXPECT_EQ(reports, std::vector<bool>{true});
  EXPECT_EQ(client.container->read(syncClientProvider).state, SyncClientState::connected);
  // savedPreferences reads the file from disk on each call, and the mode may be written there
  // after the connection is reported, hence the polling.
  runUntil([&] { return client.savedPreferences().value("sync_mode_name", "") == "client"; }, 5s,
           "client mode not recorded");
  EXPECT_EQ(client.savedPreferences().value("sync_server_fingerprint", ""), serverFingerprint());
  EXPECT_EQ(setup->state().connectedServerName, setup->state().pendingServer->name);
}

TEST_F(ClientSetupStateTest, NoServerAtTheAddressShowsWhyAndLeavesNothingPending) {
  runUntilComplete(setup->start());
  // startServer is not called in this test, so no sync server is there to answer.
  setup->setAddress("127.0.0.1:" + std::to_string(port));
  runUntilComplete(setup->connectToAddress());

  EXPECT_FALSE(setup->state().connecting);
  EXPECT_FALSE(setup->state().pendingServer);
  EXPECT_TRUE(setup->state().connectionError);
  EXPECT_TRUE(reports.empty());
}

TEST_F(ClientSetupStateTest, AnInvalidAddressSendsNothing) {
  // Three octets instead of four: the address fails its own check, so neither a connection nor a
  // pending server may follow.
  setup->setAddress("192.168.1");
  runUntilComplete(setup->connectToAddress());
  EXPECT_EQ(setup->state().addressError, std::string(currentL10n()->sLaIpDebeTener4OctetosEj192()));
  EXPECT_FALSE(setup->state().connecting);
  EXPECT_FALSE(setup->state().pendingServer);
}

TEST_F(ClientSetupStateTest, TheBackArrowDisconnectsAndReturnsToLocalMode) {
  startServer();
  setup->setAddress("127.0.0.1:" + std::to_string(port));
  runUntilComplete(setup->connectToAddress());
  runUntilComplete(setup->confirmConnection());
  // The session must be up first, or the disconnected state checked at the end would prove
  // nothing.
  runUntil([&] { return !reports.empty(); }, 5s, "no connection");

  bool closed = false;
  runUntilComplete(setup->back([&] { closed = true; }));
  EXPECT_TRUE(closed);
  EXPECT_EQ(client.mode(), SyncOperationMode::local);
  EXPECT_EQ(client.container->read(syncClientProvider).state, SyncClientState::disconnected);
}

}  // namespace
}  // namespace tarvex
