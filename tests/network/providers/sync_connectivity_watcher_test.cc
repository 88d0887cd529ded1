// SPDX-License-Identifier: MIT
// The session holder's watch on the machine's network, with a fed source and
// the real server: a connection that comes up while the session's connection
// is down makes it try again at once (no back-off waited out); other changes,
// or any change while connected, do nothing; the watch lives exactly as long
// as the session.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "network/providers/sync_client_terminal.h"
#include "network/server/support/shop_server_fixture.h"
#include "support/log_capture.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using testing::runUntil;
using testing::runUntilComplete;
using testing::SyncClientTerminal;
using State = SyncClientState;

class SyncConnectivityWatcherTest : public testing::ShopServerFixture {
 protected:
  void SetUp() override {
    startShop();
    terminal = std::make_unique<SyncClientTerminal>(folder.path() / "till");
  }
  void TearDown() override {
    terminal.reset();
    ShopServerFixture::TearDown();
  }

  ChosenSyncServer chosen() const {
    return {"ws://127.0.0.1:" + std::to_string(server->port()) + "/ws", "Caja", server->certificateFingerprint()};
  }
  SyncClient& connection() { return *terminal->holder()->connection(); }

  std::unique_ptr<SyncClientTerminal> terminal;
};

TEST_F(SyncConnectivityWatcherTest, AConnectionComingUpWhileDownReconnectsAtOnce) {
  terminal->signInAndLoad(chosen(), "ana", "secret");
  ASSERT_TRUE(terminal->connectivity->watched());
  const std::vector<ConnectionKinds> restoring = {
      {ConnectionKind::wifi}, {ConnectionKind::ethernet}, {ConnectionKind::mobile},
      {ConnectionKind::bluetooth}, {ConnectionKind::vpn, ConnectionKind::ethernet}};
  for (const ConnectionKinds& kinds : restoring) {
    SCOPED_TRACE(std::string(nameOf(kinds.back())));
    terminal->breakConnection();
    ASSERT_TRUE(connection().isReconnectPending());
    testing::LogCapture log;

    // Changes to nothing usable leave the back-off alone.
    for (ConnectionKinds nothingUsable : std::vector<ConnectionKinds>{
             {ConnectionKind::none}, {ConnectionKind::vpn}, {ConnectionKind::satellite, ConnectionKind::other}}) {
      terminal->connectivity->change(nothingUsable);
      testing::drainPending();
    }
    EXPECT_EQ(connection().state(), State::reconnecting);
    EXPECT_FALSE(log.contains("Connectivity restored"));

    terminal->connectivity->change(kinds);  // no time passes: only the watcher can bring it back
    runUntil([&] { return terminal->settled(); }, 5s, "the reconnection and its resync");
    EXPECT_TRUE(log.contains("Connectivity restored, forcing reconnect (state: SyncClientState.reconnecting)"));
    EXPECT_TRUE(log.contains("Provider: resync after reconnect completed"));
    EXPECT_EQ(connection().reconnectAttempts(), 0);
  }
  runUntil([&] { return server->currentClients().size() == 1; }, 5s, "the broken sessions' removal");
  EXPECT_EQ(server->currentClients()[0].userName, "ana");  // signed in again each time
}

TEST_F(SyncConnectivityWatcherTest, WhileConnectedAChangeDoesNothingAndAStreamErrorIsOnlyLogged) {
  terminal->signInAndLoad(chosen(), "ana", "secret");
  const std::optional<std::string> session = connection().connectionId();
  testing::LogCapture log;
  terminal->connectivity->change({ConnectionKind::wifi});
  terminal->connectivity->fail(std::make_exception_ptr(std::runtime_error("monitor gone")));
  testing::drainPending();
  EXPECT_FALSE(log.contains("Connectivity restored"));
  EXPECT_TRUE(log.contains("Error en connectivity watcher: monitor gone"));
  EXPECT_EQ(connection().connectionId(), session);

  // The watch goes on after the error.
  terminal->breakConnection();
  terminal->connectivity->change({ConnectionKind::wifi});
  runUntil([&] { return terminal->settled(); }, 5s, "the reconnection");
}

TEST_F(SyncConnectivityWatcherTest, TheWatchLastsAsLongAsTheSession) {
  EXPECT_FALSE(terminal->connectivity->watched());
  ChosenSyncServer wrongPin = chosen();
  wrongPin.certificateFingerprint = std::string(95, '0');
  EXPECT_THROW(runUntilComplete(terminal->holder()->connect(wrongPin)), std::runtime_error);
  EXPECT_FALSE(terminal->connectivity->watched());  // a failed connect leaves no watch

  runUntilComplete(terminal->holder()->connect(chosen()));
  EXPECT_TRUE(terminal->connectivity->watched());
  runUntilComplete(terminal->holder()->disconnect());
  EXPECT_FALSE(terminal->connectivity->watched());

  runUntilComplete(terminal->holder()->connect(chosen()));
  EXPECT_TRUE(terminal->connectivity->watched());
  const std::shared_ptr<testing::FedConnectivity> source = terminal->connectivity;
  terminal.reset();  // the container's end disposes the holder
  EXPECT_FALSE(source->watched());
}

}  // namespace
}  // namespace tarvex
