// SPDX-License-Identifier: MIT
// The connection gate follows the mode and the real session with a server.
#include "presentation/sync/connection_gate_state.h"

#include <gtest/gtest.h>

#include "presentation/sync/sync_screens_fixture.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using testing::runUntil;
using testing::runUntilComplete;
using State = SyncClientState;

// Checks when the connection gate covers the screens. The rule itself is tried as a plain function
// over the modes and session states, then a notifier is watched while a real session connects,
// loses its server, reconnects and is closed. The order of the steps matters, since each
// expectation builds on the mode and session left by the one before.
TEST(ConnectionGateRuleTest, OnlyClientModeWithoutAConnectionIsCovered) {
  for (State state : {State::disconnected, State::connecting, State::connected, State::reconnecting, State::error}) {
    EXPECT_FALSE(connectionGateRaised(SyncOperationMode::local, state));
    EXPECT_FALSE(connectionGateRaised(SyncOperationMode::server, state));
    // In client mode a reconnecting session, for example, raises the gate, and connected is the
    // one state that lowers it.
    EXPECT_EQ(connectionGateRaised(SyncOperationMode::client, state), state != State::connected);
  }
}

class ConnectionGateStateTest : public ::testing::Test, public testing::SyncScreensFixture {};

TEST_F(ConnectionGateStateTest, TheGateFollowsTheSessionAndLiftsWhenItReconnects) {
  startServer();
  ConnectionGateNotifier gate(*client.container);
  EXPECT_FALSE(gate.state()) << "local mode";
  client.container->read(syncModeProvider.notifier())->setClientMode();
  EXPECT_TRUE(gate.state()) << "client mode, not connected";

  auto session = client.container->read(syncClientProvider.notifier());
  // The three values are the server's address, its name and the fingerprint its certificate is
  // expected to have.
  runUntilComplete(session->connect(
      {"ws://127.0.0.1:" + std::to_string(port) + "/ws", "Caja", serverFingerprint()}));
  EXPECT_FALSE(gate.state());

  // The server goes away: the session reconnects on its own, the gate stays up meanwhile.
  runUntilComplete(server.container->read(syncServerProvider.notifier())->stop());
  runUntil([&] { return gate.state(); }, 5s, "the gate did not come up");
  // The server returns on the same port, so the address the session already has stays valid.
  startServer();
  runUntilComplete(gate.retry());
  runUntil([&] { return !gate.state(); }, 5s, "the gate did not lift after the reconnection");

  // Closing the session on purpose, while still in client mode, raises the gate just as losing the
  // server did.
  runUntilComplete(session->disconnect());
  EXPECT_TRUE(gate.state());
  client.container->read(syncModeProvider.notifier())->setServerMode();
  EXPECT_FALSE(gate.state()) << "server mode is never covered";
}

}  // namespace
}  // namespace tarvex
