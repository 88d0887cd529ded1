// SPDX-License-Identifier: MIT
#include "network/providers/sync_server.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>

#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "data/providers/preferences_provider.h"
#include "network/providers/sync_settings.h"
#include "network/server/support/sync_test_client.h"
#include "network/sync/sync_operation_mode.h"
#include "support/main_loop_runner.h"
#include "support/manual_clock.h"
#include "support/plain_socket.h"
#include "support/temporary_folder.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using testing::bindPlainSocket;
using testing::freeTcpPort;
using testing::portOf;
using testing::runUntil;
using testing::runUntilComplete;

// True when nothing listens on the TCP port: another program could take it.
bool tcpPortIsFree(int port) {
  // Address reuse lets the bind succeed while old connections of a stopped server are still
  // winding down, yet it fails while another socket listens on the port.
  const int fd = bindPlainSocket(SOCK_STREAM, port, /*reuseAddress=*/true);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// Holds the options, database and clock that a server is started with. A test adjusts the options
// or files it needs, calls launch(), and then reaches the server, its record and the mode through
// the container.
class SyncServerTest : public ::testing::Test {
 protected:
  SyncServerTest() {
    options.webSocket.port = port;
    options.webSocket.dataFolder = folder.path() / "data";
    options.webSocket.clock = clock;
    options.announcement.listenPort = 0;
    options.announcement.clock = clock;
    // With no interfaces listed and `send` replaced, announcements land in `announced` instead of
    // going out on the network.
    options.announcement.interfaces = [] { return std::vector<Ipv4InterfaceAddress>{}; };
    options.announcement.send = [this](GSocket*, const std::string&, std::uint16_t, std::string_view bytes) {
      announced.emplace_back(bytes);
    };
  }
  // The order matters: the clients go first, then the container with the server that uses the
  // database, and the database is closed last.
  ~SyncServerTest() override {
    sockets.clear();
    container.reset();
    runUntilComplete(database->close());
  }

  // Needed before server(), record() or mode(), which all read the container. A further call
  // builds a new container and then destroys the previous one, while the database and the
  // preferences folder stay the same.
  ProviderContainer& launch() {
    const std::filesystem::path prefs = folder.path() / "prefs";
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        preferencesStoreProvider.overrideWith([prefs](Ref) { return PreferencesStore::open(prefs); }),
        databaseProvider.overrideWithValue(database), syncServerOptionsProvider.overrideWithValue(options)});
    return *container;
  }
  std::shared_ptr<SyncServer> server() { return container->read(syncServerProvider.notifier()); }
  // Reads the current state at each call, so a runUntil condition sees changes as they happen.
  SyncServerState record() { return container->read(syncServerProvider); }
  SyncOperationMode mode() { return container->read(syncModeProvider); }

  // Needs a running server, since the certificate fingerprint is dereferenced. The device id comes
  // from the number of sockets after the push, so the first client is "d-1" and the second "d-2".
  // The reference stays valid when more clients are added, because the vector holds pointers.
  // Callers wait for clientCount before relying on the greeting.
  testing::TestSyncSocket& greetedClient() {
    sockets.push_back(testing::TestSyncSocket::connect(port, *server()->certificateFingerprint()));
    EXPECT_TRUE(sockets.back()->connected()) << sockets.back()->connectError();
    sockets.back()->hello(Json{{"deviceId", "d-" + std::to_string(sockets.size())}, {"clientName", "Caja"}});
    return *sockets.back();
  }

  testing::TemporaryFolder folder;
  // Declared after `folder`, whose path this initialiser uses; members are initialised in the
  // order of declaration.
  std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>(
      AppDatabase::Options{(folder.path() / "my_database.sqlite").string(), nullptr, false});
  std::shared_ptr<testing::ManualClock> clock = std::make_shared<testing::ManualClock>();
  // Chosen once per test, so that restarts and the checks for a free port concern the same port.
  int port = freeTcpPort();
  SyncServerOptions options;
  std::vector<std::string> announced;
  std::unique_ptr<ProviderContainer> container;
  std::vector<std::unique_ptr<testing::TestSyncSocket>> sockets;
};

TEST_F(SyncServerTest, BeforeAnyStartNothingIsHeldAndEveryCallDoesNothing) {
  launch();
  EXPECT_EQ(record(), SyncServerState{});
  EXPECT_TRUE(server()->currentClients().empty());
  EXPECT_FALSE(server()->clientsStream().has_value());
  EXPECT_FALSE(server()->port().has_value());
  runUntilComplete(server()->disconnectClient("client_1"));
  server()->broadcastCommittedChanges(
      {CommittedChange{.operation = Operation::make(OperationType::create, "product", "p1"), .seq = 1, .payload = "{}"}});
  EXPECT_EQ(record(), SyncServerState{});
}

TEST_F(SyncServerTest, AStartSwitchesToServerModeListensAndAStopFreesThePort) {
  launch();
  runUntilComplete(container->read(syncSettingsProvider.notifier())->setLocalServerName("Caja principal"));
  // Makes sure that the switch to server mode seen below comes from the start.
  ASSERT_EQ(mode(), SyncOperationMode::local);

  runUntilComplete(server()->start());
  EXPECT_EQ(mode(), SyncOperationMode::server);
  EXPECT_EQ(server()->port(), port);
  EXPECT_FALSE(tcpPortIsFree(port));
  // The manual clock stands still, so the start time can be compared exactly. The fields not named
  // keep their defaults, so this also checks that the counters begin at zero.
  EXPECT_EQ(record(), (SyncServerState{.isRunning = true,
                                       .startTime = DateTime::fromMicroseconds(clock->nowMicroseconds())}));
  const testing::HttpAnswer status = testing::httpRequest(port, *server()->certificateFingerprint(), "GET", "/api/status");
  EXPECT_EQ(Json::parse(status.body)["name"], "Caja principal");
  ASSERT_FALSE(announced.empty());
  EXPECT_EQ(Json::parse(announced.front())["name"], "Caja principal");

  // A greeted client that has not signed in counts and is listed without a user.
  greetedClient();
  runUntil([&] { return record().clientCount == 1; }, testing::kDefaultTimeout, "the greeting was not counted");
  ASSERT_EQ(server()->currentClients().size(), 1u);
  EXPECT_EQ(server()->currentClients().front().userName, std::nullopt);
  EXPECT_GT(record().bytesReceived, 0);

  runUntilComplete(server()->stop());
  EXPECT_EQ(record(), SyncServerState{});
  EXPECT_FALSE(server()->clientsStream().has_value());
  EXPECT_TRUE(tcpPortIsFree(port));
  EXPECT_EQ(mode(), SyncOperationMode::server);  // a stop leaves the mode to its caller
}

TEST_F(SyncServerTest, ARestartCountsFromZeroFromTheNewStart) {
  launch();
  runUntilComplete(server()->start());
  greetedClient();
  runUntil([&] { return record().clientCount == 1; }, testing::kDefaultTimeout, "the greeting was not counted");
  ASSERT_GT(record().bytesReceived, 0);  // the hello, counted before its greeting was accepted

  // Moves the clock so that the new start time differs from the first; otherwise a restart that
  // kept the old time would go unnoticed.
  clock->advance(std::chrono::minutes(5));
  runUntilComplete(server()->restart());
  EXPECT_EQ(record(), (SyncServerState{.isRunning = true,
                                       .startTime = DateTime::fromMicroseconds(clock->nowMicroseconds())}));
  EXPECT_TRUE(server()->currentClients().empty());
  // The client of the earlier run must see its connection end, as well as vanish from the list.
  sockets.front()->waitClosed();
}

TEST_F(SyncServerTest, StartsNeverLeaveTwoListeners) {
  launch();
  runUntilComplete(server()->start());
  runUntilComplete(server()->start());  // the held server is stopped first
  // Calls not awaited one by one run one after the other.
  auto first = server()->start();
  // All three calls are made before the first is awaited, so they overlap unless the server puts
  // them in a queue.
  auto second = server()->restart();
  auto third = server()->start();
  runUntilComplete(std::move(first));
  runUntilComplete(std::move(second));
  runUntilComplete(std::move(third));
  EXPECT_TRUE(record().isRunning);

  runUntilComplete(server()->stop());
  EXPECT_TRUE(tcpPortIsFree(port));  // no listener was left behind by the earlier starts
}

TEST_F(SyncServerTest, AFailedStartLeavesTheServerStoppedAndThePortFree) {
  struct Case {
    const char* name;
    bool blockTcp;
  };
  // Each case blocks one of the two ports, launches a fresh container and expects the same
  // outcome.
  for (const Case c : {Case{"the TCP port is taken", true}, Case{"the announcement port is taken", false}}) {
    SCOPED_TRACE(c.name);
    int blocker = -1;
    if (c.blockTcp) {
      blocker = bindPlainSocket(SOCK_STREAM, port, /*reuseAddress=*/true);
    } else {
      // Port 0 lets the system pick a free port, which is then read back and given to the
      // announcement. Without address reuse on this socket, the server's own bind to that port is
      // refused.
      blocker = bindPlainSocket(SOCK_DGRAM, 0, /*reuseAddress=*/false);
      options.announcement.listenPort = static_cast<std::uint16_t>(portOf(blocker));
    }
    ASSERT_GE(blocker, 0);
    launch();
    EXPECT_THROW(runUntilComplete(server()->start()), std::runtime_error);
    EXPECT_EQ(record(), SyncServerState{});
    EXPECT_FALSE(server()->port().has_value());
    // The mode stays at server even though the start failed.
    EXPECT_EQ(mode(), SyncOperationMode::server);
    ::close(blocker);
    // In the second case nothing else held the TCP port, so this shows that the failed start kept
    // no listener on it.
    EXPECT_TRUE(tcpPortIsFree(port));
    options.announcement.listenPort = 0;
  }
}

TEST_F(SyncServerTest, SettingsThatCannotLoadFailTheStartBeforeAnythingListens) {
  std::filesystem::create_directories(folder.path() / "prefs");
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the container is launched.
  std::ofstream(folder.path() / "prefs" / PreferencesStore::kFileName) << "not json";
  launch();
  EXPECT_THROW(runUntilComplete(server()->start()), std::runtime_error);
  EXPECT_EQ(record(), SyncServerState{});
  EXPECT_FALSE(server()->port().has_value());
  // A server that cannot read its settings must not announce itself either.
  EXPECT_TRUE(announced.empty());
  EXPECT_TRUE(tcpPortIsFree(port));
}

}  // namespace
}  // namespace tarvex
