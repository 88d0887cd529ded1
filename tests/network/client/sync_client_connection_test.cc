// SPDX-License-Identifier: MIT
// The client connection against the real sync server on a free port: hello,
// the certificate pin, ping and pong, the back-off after a break and the
// reconnection on the same port, and the ways a connection ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors/state_error.h"
#include "core/errors/timeout_error.h"
#include "network/client/pinned_web_socket.h"
#include "network/client/sync_client_connection.h"
#include "network/server/support/sync_server_fixture.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using testing::runUntil;
using testing::runUntilComplete;

// Two kinds of time meet in these tests. The client's timers (pings, pong deadlines, retry delays)
// follow the fixture's clock and move only when a test calls advance, while the real sockets make
// progress only when the main loop runs, as in runUntil or runUntilComplete. A test therefore
// advances the clock to fire a timer, then runs the loop to let the network answer.
class SyncClientConnectionTest : public testing::SyncServerFixture {
 protected:
  void TearDown() override {
    // The order matters: clients are disposed first, while the server and the loop still exist to
    // finish the closes. The listeners write into this object's vectors, so they are dropped
    // before the clients and before the base class takes the server down.
    for (auto& client : clients_) client->dispose();
    testing::runFor(50ms);  // the closing handshakes the disposals started
    subscriptions_.clear();
    clients_.clear();
    SyncServerFixture::TearDown();
  }

  /// A client of the running server (or of `port`), pinned to the server's
  /// certificate unless told otherwise; its states and messages are recorded.
  SyncClient& makeClient(std::optional<std::string> pin = std::nullopt, std::optional<int> port = std::nullopt) {
    SyncClientConfig config;
    config.clientName = "Barra";
    config.deviceId = "dev-1";
    config.locale = "es";
    // value_or evaluates its argument even when a port is given, so a server object must exist
    // here, though it may be stopped.
    config.serverUrl = "ws://127.0.0.1:" + std::to_string(port.value_or(server->port())) + "/ws";
    // Only nullopt falls back to the server's fingerprint. An empty string counts as a value and
    // reaches the client as its pin.
    config.certificateFingerprint = pin.value_or(server->certificateFingerprint());
    // The vector owns the client through a shared_ptr, so the returned reference stays valid until
    // TearDown, even when later calls make the vector grow.
    clients_.push_back(SyncClient::create(std::move(config), clock));
    SyncClient& client = *clients_.back();
    subscriptions_.push_back(client.stateStream().listen([this](SyncClientState s) { states.push_back(s); }));
    subscriptions_.push_back(client.messageStream().listen([this](const SyncMessageV2& m) { messages.push_back(m); }));
    return client;
  }

  /// Stops the server and starts a new one on the same port with the same
  /// certificate.
  void restartServerOnPort(int port) {
    // The old server must let go of the port before the new one can listen on it. Existing clients
    // keep the pin they were created with, so they can come back only if the certificate stays the
    // same.
    server->dispose();
    WebSocketServerOptions options;
    options.port = port;
    options.dataFolder = folder.path() / "data";
    options.clock = clock;
    // The new server reports into the same two vectors, so session ids add up across restarts: one
    // session before and one after give connected.size() == 2.
    server = std::make_unique<WebSocketServer>(
        database, [this](const std::string& id) { connected.push_back(id); },
        [this](const std::string& id) { disconnected.push_back(id); }, std::nullopt, std::move(options));
    runUntilComplete(server->start());
  }

  // Counts over the messages of every client made so far in the test, not just the latest one.
  std::size_t countOf(SyncMessageV2Type type) const {
    return static_cast<std::size_t>(
        std::count_if(messages.begin(), messages.end(), [type](const SyncMessageV2& m) { return m.type == type; }));
  }

  // Shared by all clients of a test, in order of arrival. A test that makes several clients clears
  // states before the one whose transitions it wants to compare.
  std::vector<SyncClientState> states;
  std::vector<SyncMessageV2> messages;

 private:
  std::vector<std::shared_ptr<SyncClient>> clients_;
  std::vector<Subscription> subscriptions_;
};

using State = SyncClientState;

/// The text of the error of type E that `task` fails with ("no failure" or
/// a test failure otherwise).
template <class E, class T>
std::string failureOf(Task<T> task) {
  // The handler for E also takes types derived from E. Another std::exception marks the test as
  // failed but still returns its text. "no failure" marks nothing by itself; the caller's
  // comparison with the expected text is what fails.
  try {
    runUntilComplete(std::move(task));
  } catch (const E& e) {
    return e.what();
  } catch (const std::exception& e) {
    ADD_FAILURE() << "another error: " << e.what();
    return e.what();
  }
  return "no failure";
}

TEST_F(SyncClientConnectionTest, ConnectsWithAHelloAndKeepsOneSession) {
  startServer();
  SyncClient& client = makeClient();
  // The id carries the clock's time in milliseconds, and the test has not advanced the clock since
  // makeClient: a reading of 5,000,000 microseconds would give client_5000.
  EXPECT_EQ(client.clientId(), "client_" + std::to_string(clock->nowMicroseconds() / 1000));
  EXPECT_EQ(client.state(), State::disconnected);

  runUntilComplete(client.connect());

  EXPECT_EQ(states, (std::vector<State>{State::connecting, State::connected}));
  ASSERT_EQ(connected.size(), 1u);
  EXPECT_EQ(client.connectionId(), connected[0]);
  EXPECT_EQ(client.assignedName(), "Barra");
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages[0].type, SyncMessageV2Type::helloAck);  // the handshake's answer reaches listeners too
  ASSERT_EQ(server->currentClients().size(), 1u);
  EXPECT_EQ(server->currentClients()[0].deviceName, "Barra");

  runUntilComplete(client.connect());  // while connected: nothing new
  EXPECT_EQ(server->clientCount(), 1u);
  EXPECT_EQ(states.size(), 2u);
  EXPECT_EQ(toString(client.state()), "SyncClientState.connected");
}

TEST_F(SyncClientConnectionTest, AnotherCertificateIsRefusedBeforeAnythingIsSent) {
  startServer();
  const std::vector<std::string> pins = {
      "00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF:00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF", ""};
  // Both a well-formed fingerprint of another certificate and an empty pin must be refused. The
  // server stays the same for both passes, so the checks after the loop cover the two attempts
  // together.
  for (const std::string& pin : pins) {
    SCOPED_TRACE("pin \"" + pin + "\"");
    states.clear();
    SyncClient& client = makeClient(pin);
    const std::string failure = failureOf<CertificatePinMismatch>(client.connect());
    EXPECT_NE(failure.find("no es el esperado"), std::string::npos) << failure;
    EXPECT_NE(failure.find(server->certificateFingerprint()), std::string::npos) << failure;  // what to compare
    EXPECT_EQ(states, (std::vector<State>{State::connecting, State::error}));
    EXPECT_FALSE(client.isReconnectPending());
  }
  EXPECT_TRUE(connected.empty());
  EXPECT_EQ(server->clientCount(), 0u);
  // Stricter than the two checks above: a hello that was sent and then turned down could also
  // leave no session behind.
  EXPECT_EQ(server->bytesReceived(), 0);
}

TEST_F(SyncClientConnectionTest, APongInTimeKeepsTheConnectionAndAMissingOneBreaksIt) {
  startServer();
  SyncClient& client = makeClient();
  runUntilComplete(client.connect());

  // Fires the first ping; the loop then has to run for the pong to arrive before the deadline is
  // tested.
  clock->advance(SyncClient::kPingInterval);
  runUntil([&] { return countOf(SyncMessageV2Type::pong) == 1; }, 5s, "the pong");
  // The clock now stands at kPingInterval + kPongDeadline. Advancing by the difference of the two
  // below brings it to exactly twice kPingInterval, when the second ping is due.
  clock->advance(SyncClient::kPongDeadline);
  EXPECT_EQ(client.state(), State::connected);

  // The next ping's answer cannot be read before its deadline: the main loop does not run in between.
  clock->advance(SyncClient::kPingInterval - SyncClient::kPongDeadline);
  clock->advance(SyncClient::kPongDeadline);
  EXPECT_EQ(client.state(), State::reconnecting);
  EXPECT_EQ(client.reconnectAttempts(), 1);

  // A copy, because the reconnection appends to connected and may move its elements.
  const std::string firstSession = connected.at(0);
  // The first retry delay is 2 s. The timer fires inside advance, so the state is connecting at
  // once, but the handshake still needs the loop.
  clock->advance(2s);
  EXPECT_EQ(client.state(), State::connecting);
  runUntil([&] { return client.state() == State::connected; }, 5s, "the reconnection");
  ASSERT_EQ(connected.size(), 2u);
  EXPECT_NE(connected[1], firstSession);
  EXPECT_EQ(client.connectionId(), connected[1]);
  EXPECT_EQ(client.reconnectAttempts(), 0);
}

TEST_F(SyncClientConnectionTest, AfterABreakItRetriesWithTheBackOffAndComesBackOnTheSamePort) {
  startServer();
  SyncClient& client = makeClient();
  runUntilComplete(client.connect());
  const std::string clientId = client.clientId();
  const int port = server->port();

  runUntilComplete(server->stop());
  runUntil([&] { return client.state() == State::reconnecting; }, 5s, "the break to be seen");

  // The delay doubles from 2 s and is capped at 60 s: the sixth would be 64 s, so it and later
  // ones are 60 s.
  const std::vector<std::chrono::seconds> delays = {2s, 4s, 8s, 16s, 32s, 60s, 60s};
  for (std::size_t i = 0; i < delays.size(); ++i) {
    SCOPED_TRACE("attempt " + std::to_string(i + 1));
    EXPECT_EQ(client.reconnectAttempts(), static_cast<int>(i + 1));
    states.clear();
    // Stopping 1 ms short pins the delay from both sides. On the third pass nothing may happen up
    // to 7.999 s, and the attempt must start at 8 s.
    clock->advance(delays[i] - 1ms);
    EXPECT_TRUE(states.empty());
    clock->advance(1ms);
    EXPECT_EQ(client.state(), State::connecting);
    // The clock stands still while the attempt fails, so the next delay counts from this same
    // instant and the next pass can measure it exactly.
    runUntil([&] { return client.state() == State::reconnecting; }, 5s, "the attempt to fail");
    EXPECT_EQ(states, (std::vector<State>{State::connecting, State::error, State::reconnecting}));
  }

  restartServerOnPort(port);
  // Seven retries have failed, so the wait now pending is the eighth, again 60 s. The server has
  // to be listening before it runs out.
  clock->advance(60s);
  runUntil([&] { return client.state() == State::connected; }, 5s, "the reconnection");
  EXPECT_EQ(client.clientId(), clientId);
  ASSERT_EQ(connected.size(), 2u);
  EXPECT_EQ(client.connectionId(), connected[1]);
  EXPECT_EQ(client.reconnectAttempts(), 0);

  // A successful handshake starts the delays again from 2 s.
  runUntilComplete(server->stop());
  runUntil([&] { return client.state() == State::reconnecting; }, 5s, "the second break");
  EXPECT_EQ(client.reconnectAttempts(), 1);
  // The server is back before the clock moves, so what holds the client back until 2 s is its own
  // timer.
  restartServerOnPort(port);
  clock->advance(2s - 1ms);
  EXPECT_EQ(client.state(), State::reconnecting);
  clock->advance(1ms);
  runUntil([&] { return client.state() == State::connected; }, 5s, "the second reconnection");
  EXPECT_EQ(connected.size(), 3u);
}

TEST_F(SyncClientConnectionTest, ForceReconnectWhileWaitingConnectsAtOnceWithTheCounterReset) {
  startServer();
  SyncClient& client = makeClient();
  runUntilComplete(client.connect());
  const int port = server->port();
  runUntilComplete(server->stop());
  runUntil([&] { return client.state() == State::reconnecting; }, 5s, "the break to be seen");
  // Letting one retry fail raises the counter to 2, so the reset to 0 checked below can be told
  // from a counter still at its first value.
  clock->advance(2s);
  runUntil([&] { return client.reconnectAttempts() == 2; }, 5s, "the first retry to fail");

  restartServerOnPort(port);
  // The clock has not moved since the failed retry, so the 4 s timer cannot have made this
  // connection.
  runUntilComplete(client.forceReconnect());
  EXPECT_EQ(client.state(), State::connected);
  EXPECT_EQ(client.reconnectAttempts(), 0);
  EXPECT_FALSE(client.isReconnectPending());
  EXPECT_EQ(connected.size(), 2u);

  runUntilComplete(client.forceReconnect());  // while connected: nothing
  EXPECT_EQ(connected.size(), 2u);
}

TEST_F(SyncClientConnectionTest, AFirstConnectThatFailsIsReportedAndNotRetried) {
  startServer();
  const int port = server->port();
  runUntilComplete(server->stop());  // nothing listens there any more

  SyncClient& client = makeClient(std::nullopt, port);
  const std::string where = "127.0.0.1:" + std::to_string(port);
  EXPECT_EQ(failureOf<std::runtime_error>(client.connect()),
            "No se pudo conectar al servidor en " + where + ". Verifica que el servidor esté ejecutándose.");
  EXPECT_EQ(states, (std::vector<State>{State::connecting, State::error}));

  // Far beyond the longest delay of 60 s, so a scheduled retry would have fired and added to
  // states.
  clock->advance(10min);
  testing::drainPending();
  EXPECT_EQ(states.size(), 2u);
  EXPECT_FALSE(client.isReconnectPending());
}

TEST_F(SyncClientConnectionTest, ADisconnectEndsTheSessionWithoutReconnection) {
  startServer();
  // Said by the client.
  SyncClient& leaving = makeClient();
  runUntilComplete(leaving.connect());
  runUntilComplete(leaving.disconnect());
  EXPECT_EQ(leaving.state(), State::disconnected);
  EXPECT_EQ(leaving.connectionId(), std::nullopt);
  // The client's disconnect can complete before the server has noticed, so its side is waited for
  // separately.
  runUntil([&] { return disconnected.size() == 1; }, 5s, "the server to see the session end");

  // Said by the server: the close that follows leaves the client disconnected for good.
  states.clear();
  SyncClient& dropped = makeClient();
  runUntilComplete(dropped.connect());
  // Index 1 is the session of dropped; index 0 was that of leaving.
  runUntilComplete(server->disconnectClient(connected.at(1)));
  runUntil([&] { return dropped.state() == State::disconnected; }, 5s, "the server's close");
  EXPECT_EQ(countOf(SyncMessageV2Type::disconnect), 1u);
  // Even an explicit request does not revive a session the server ended: the states below show no
  // second connecting.
  runUntilComplete(dropped.forceReconnect());

  EXPECT_EQ(states, (std::vector<State>{State::connecting, State::connected, State::disconnected}));

  // Said while a reconnection waits: it never comes.
  SyncClient& waiting = makeClient();
  runUntilComplete(waiting.connect());
  // The other two clients are already disconnected, so this break concerns waiting alone.
  runUntilComplete(server->stop());
  runUntil([&] { return waiting.state() == State::reconnecting; }, 5s, "the break to be seen");
  runUntilComplete(waiting.disconnect());
  EXPECT_FALSE(waiting.isReconnectPending());

  clock->advance(5min);
  testing::drainPending();  // a reconnection the advance started would be connecting now
  EXPECT_EQ(leaving.state(), State::disconnected);
  EXPECT_EQ(dropped.state(), State::disconnected);
  EXPECT_EQ(waiting.state(), State::disconnected);
  EXPECT_EQ(connected.size(), 3u);
}

TEST_F(SyncClientConnectionTest, AHelloAnsweredWithAnErrorFailsTheConnect) {
  WebSocketServerOptions full;
  // With no session allowed, the very first hello is refused, and the server's error text becomes
  // the text of the failed connect.
  full.maxSessions = 0;
  startServer(std::nullopt, std::move(full));
  SyncClient& client = makeClient();
  EXPECT_EQ(failureOf<std::runtime_error>(client.connect()), "Server full: max 0 clients reached");
  EXPECT_EQ(client.state(), State::error);
  EXPECT_FALSE(client.isReconnectPending());
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages[0].type, SyncMessageV2Type::error);
}

TEST_F(SyncClientConnectionTest, SignsInThroughTheConnectionAndRefusesRequestsWhileNotConnected) {
  startServer();
  addUser("u-ana", "ana", "secret");
  SyncClient& client = makeClient();
  // The argument is evaluated before failureOf enters its try block, so this passes only if
  // authRequest reports the error through its task. The two calls below must throw directly.
  EXPECT_EQ(failureOf<StateError>(client.authRequest("secret", "ana")), "Not connected to server");
  EXPECT_THROW(client.requestSnapshot(), StateError);
  EXPECT_THROW(client.sendCommandMessage(SyncMessageV2::ping()), StateError);

  runUntilComplete(client.connect());
  // A refused sign-in leaves the connection usable: the next request goes over the same session
  // and succeeds.
  EXPECT_EQ(failureOf<std::runtime_error>(client.authRequest("wrong", "ana")),
            "Invalid credentials");
  const Json answer = runUntilComplete(client.authRequest("secret", "ana"));
  EXPECT_EQ(answer["success"], true);
  EXPECT_EQ(answer["user"]["name"], "ana");
  EXPECT_EQ(server->currentClients().at(0).userName, "ana");
}

TEST_F(SyncClientConnectionTest, DisposeClosesTheStreamsAndEndsTheSession) {
  startServer();
  SyncClient& client = makeClient();
  runUntilComplete(client.connect());
  bool stateDone = false;
  // The third argument is the callback for the end of the stream. It must run inside dispose
  // itself, since the loop does not run before stateDone is checked.
  Subscription watching = client.stateStream().listen([](SyncClientState) {}, {}, [&] { stateDone = true; });
  // TearDown disposes this client again, so dispose has to tolerate a second call.
  client.dispose();
  EXPECT_TRUE(stateDone);
  runUntil([&] { return disconnected.size() == 1; }, 5s, "the server to see the session end");
  runUntilComplete(client.connect());  // disposed: nothing
  EXPECT_EQ(connected.size(), 1u);
}

}  // namespace
}  // namespace tarvex
