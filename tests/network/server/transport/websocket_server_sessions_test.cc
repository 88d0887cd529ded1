// SPDX-License-Identifier: MIT
// Sync sessions over TLS: the hello and its limits, device names, frames
// that cannot be read, the sign-in rule, ping and pong, idle cleanup and the
// ways a session ends.
#include <gtest/gtest.h>

#include <filesystem>

#include "network/server/support/child_process.h"
#include "network/server/support/sync_server_fixture.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using testing::runUntil;
using testing::runUntilComplete;

class WebSocketServerSessionsTest : public testing::SyncServerFixture {};

std::string errorOf(const Json& message) {
  EXPECT_EQ(message.value("type", ""), "error") << message.dump();
  return message.value("errorMessage", "");
}

TEST_F(WebSocketServerSessionsTest, TheHelloOpensTheSessionOnceAndEverythingBeforeItIsRefused) {
  startServer();
  auto clients = server->clientsStream();
  std::vector<std::vector<ClientInfo>> lists;
  Subscription listening = clients.listen([&](const std::vector<ClientInfo>& list) { lists.push_back(list); });

  testing::TestSyncSocket& socket = connect();
  socket.sendMessage("snapshotRequest");
  EXPECT_EQ(errorOf(socket.next()), "Hello required");
  socket.sendMessage("ping");
  EXPECT_EQ(errorOf(socket.next()), "Hello required");

  const Json ack = socket.hello(Json{{"clientName", "Barra"}, {"deviceId", "dev-1"}});
  const std::string id = ack["connectionId"];
  EXPECT_EQ(id, "conn_" + std::to_string(clock->nowMicroseconds() / 1000) + "_1");
  EXPECT_EQ(ack["payload"]["assignedName"], "Barra");
  EXPECT_EQ(connected, std::vector<std::string>{id});
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0].at(0).deviceName, "Barra");
  EXPECT_EQ(lists[0].at(0).remoteAddress, "127.0.0.1");
  EXPECT_FALSE(lists[0].at(0).userName.has_value());

  socket.sendMessage("hello", Json{{"payload", Json{{"clientName", "Otra"}}}});  // ignored: nothing answered
  EXPECT_TRUE(socket.takeUntilPong().empty());
  EXPECT_EQ(server->currentClients().at(0).deviceName, "Barra");
  EXPECT_EQ(connected.size(), 1u);
}

TEST_F(WebSocketServerSessionsTest, NamesAreNotSharedAndADeviceGetsItsNameBack) {
  startServer();
  const Json first = connect().hello(Json{{"clientName", "Caja"}, {"deviceId", "a"}});
  const Json second = connect().hello(Json{{"clientName", "Caja"}, {"deviceId", "b"}});
  EXPECT_EQ(first["payload"]["assignedName"], "Caja");
  EXPECT_NE(second["payload"]["assignedName"], "Caja");

  // Device b again, without a name, while its first session is still open.
  const Json again = connect().hello(Json{{"deviceId", "b"}});
  EXPECT_EQ(again["payload"]["assignedName"], second["payload"]["assignedName"]);
}

TEST_F(WebSocketServerSessionsTest, TheTwentyFirstHelloIsRefusedAndClosedWhileWaitingConnectionsDoNotCount) {
  startServer();
  testing::TestSyncSocket& waiting = connect();  // never says hello
  for (int i = 0; i < 20; ++i) signedInSession();
  EXPECT_EQ(server->clientCount(), 20u);

  testing::TestSyncSocket& extra = connect();
  extra.sendMessage("hello", Json{{"payload", Json::object()}});
  EXPECT_EQ(errorOf(extra.next()), "Server full: max 20 clients reached");
  extra.waitClosed();
  EXPECT_EQ(server->clientCount(), 20u);
  EXPECT_EQ(connected.size(), 20u);
  EXPECT_FALSE(waiting.closed());
}

TEST_F(WebSocketServerSessionsTest, WaitingConnectionsHaveACapAndAHelloDeadline) {
  WebSocketServerOptions options;
  options.maxPendingConnections = 2;
  startServer(std::nullopt, options);
  testing::TestSyncSocket& a = connect();
  testing::TestSyncSocket& b = connect();
  testing::TestSyncSocket& c = connect();  // beyond the cap: the oldest waiting one makes room
  EXPECT_EQ(errorOf(a.next()), "Hello required");
  a.waitClosed();

  c.hello();  // c no longer waits: room for one more
  clock->advance(5s);
  testing::TestSyncSocket& d = connect();
  clock->advance(5s - 1ms);
  b.sendMessage("ping");  // still open: answered, not closed
  EXPECT_EQ(errorOf(b.next()), "Hello required");
  EXPECT_FALSE(b.closed());
  clock->advance(1ms);
  EXPECT_EQ(errorOf(b.next()), "Hello required");
  b.waitClosed();
  clock->advance(5s);  // d's own ten seconds
  d.waitClosed();
  EXPECT_TRUE(c.takeUntilPong().empty());
  EXPECT_TRUE(disconnected.empty());
}

// Strangers that say hello and never sign in hold a place only until
// someone needs it, and not past the sign-in deadline.
TEST_F(WebSocketServerSessionsTest, HelloOnlyStrangersNeitherKeepATerminalOutNorStayPastTheSignInDeadline) {
  WebSocketServerOptions options;
  options.pingInterval = std::chrono::hours(1);  // nothing but the answers comes
  startServer(std::nullopt, options);
  std::vector<testing::TestSyncSocket*> strangers;
  for (int i = 0; i < 20; ++i) strangers.push_back(&session());
  clock->advance(1s);
  ASSERT_EQ(server->clientCount(), 20u);

  testing::TestSyncSocket& terminal = signedInSession();
  EXPECT_EQ(errorOf(strangers[0]->next()), "Authentication required");
  strangers[0]->waitClosed();
  EXPECT_EQ(server->clientCount(), 20u);
  EXPECT_EQ(disconnected.size(), 1u);

  clock->advance(options.signInDeadline - 1s - 1ms);
  EXPECT_TRUE(strangers[1]->takeUntilPong().empty()) << "still open just before its deadline";
  clock->advance(1ms);
  for (std::size_t i = 1; i < strangers.size(); ++i) {
    EXPECT_EQ(errorOf(strangers[i]->next()), "Authentication required") << i;
    strangers[i]->waitClosed();
  }
  EXPECT_EQ(server->clientCount(), 1u);
  EXPECT_EQ(disconnected.size(), 20u);
  EXPECT_TRUE(terminal.takeUntilPong().empty()) << "the terminal signed in: no deadline of its own";
}

// A terminal's session between its hello and its sign-in's answer holds its
// place: a hello beyond the places takes the oldest session that is not
// signing in, and with every unsigned place signing in it is refused.
TEST_F(WebSocketServerSessionsTest, AHelloBeyondThePlacesNeverTakesTheSessionOfASignInUnderWay) {
  WebSocketServerOptions options;
  options.maxSessions = 3;
  options.signInThrottle.freeFailures = 0;  // every sign-in waits a second of the clock: one stays under way
  options.pingInterval = std::chrono::hours(1);
  addUser("u-ana", "ana", "secret");
  startServer(std::nullopt, options);
  const Json credentials{{"payload", Json{{"username", "ana"}, {"password", "secret"}}}};
  auto signInUnderWay = [&](testing::TestSyncSocket& socket) {
    const std::size_t timers = clock->pendingTimers();
    socket.sendMessage("authRequest", credentials);
    runUntil([&] { return clock->pendingTimers() > timers; }, 5s, "the sign-in's check to wait");
  };
  testing::TestSyncSocket& terminal = session();  // the oldest of all
  testing::TestSyncSocket& first = session();
  testing::TestSyncSocket& second = session();
  signInUnderWay(terminal);

  testing::TestSyncSocket& newcomer = session();
  EXPECT_EQ(errorOf(first.next()), "Authentication required");
  first.waitClosed();
  session();
  EXPECT_EQ(errorOf(second.next()), "Authentication required");
  second.waitClosed();

  signInUnderWay(newcomer);
  signInUnderWay(*sockets.back());
  testing::TestSyncSocket& late = connect();
  late.sendMessage("hello", Json{{"payload", Json::object()}});
  EXPECT_EQ(errorOf(late.next()), "Server full: max 3 clients reached");
  late.waitClosed();

  clock->advance(1s);
  for (testing::TestSyncSocket* signingIn : {&terminal, &newcomer, sockets[4].get()})
    EXPECT_EQ(signingIn->nextOfType("authResponse")["payload"]["success"], true);
  EXPECT_EQ(server->clientCount(), 3u);
}

// Before its sign-in a session's frame is small at the most: a larger one
// ends the connection unread. Signed in, the same frame is served.
TEST_F(WebSocketServerSessionsTest, ABigFrameBeforeSignInEndsTheConnectionAndIsServedAfter) {
  startServer();
  const Json bigPing = testing::clientMessage(
      "ping", Json{{"payload", Json{{"pad", std::string(WebSocketServerOptions{}.maxFrameBytesBeforeSignIn, 'x')}}}});
  testing::TestSyncSocket& beforeHello = connect();
  testing::TestSyncSocket& beforeSignIn = session();
  for (testing::TestSyncSocket* stranger : {&beforeHello, &beforeSignIn}) {
    stranger->send(bigPing);
    stranger->waitClosed();
  }
  EXPECT_EQ(disconnected.size(), 1u);

  testing::TestSyncSocket& terminal = signedInSession();
  terminal.send(bigPing);
  EXPECT_EQ(terminal.next()["type"], "pong");
}

// The same bound against a client of another make: one that offers
// compressed frames (a megabyte of one letter fits in a kilobyte) and one
// that sends a message in small fragments (each under the bound, which
// libsoup alone would gather up to any size).
TEST_F(WebSocketServerSessionsTest, NeitherCompressionNorFragmentsCarryALargeMessagePastTheBoundBeforeSignIn) {
  if (!std::filesystem::exists("/usr/bin/python3")) GTEST_SKIP() << "no /usr/bin/python3";
  addUser("u-ana", "ana", "secret");
  startServer();
  testing::ChildProcess client({"/usr/bin/python3", TARVEX_OVERSIZED_MESSAGES, std::to_string(server->port()), "ana",
                                "secret"});
  const std::optional<std::string> line = client.readLine(std::chrono::seconds(120));
  ASSERT_EQ(client.waitExit(), 0) << line.value_or("(no output)");
  ASSERT_TRUE(line);
  const Json seen = Json::parse(*line);
  EXPECT_TRUE(seen["extensions"].is_null()) << "compressed frames agreed to: " << seen["extensions"];
  for (const Json& one : seen["cases"]) {
    const std::string stage = one["stage"];
    const bool overTheBound = one["bytes"].get<std::size_t>() > WebSocketServerOptions{}.maxFrameBytesBeforeSignIn;
    const std::string expected = stage == "signedIn"   ? "pong"
                                 : overTheBound        ? "closed"
                                 : stage == "beforeHello" ? "error"  // "Hello required": read and answered
                                                          : "pong";
    EXPECT_EQ(one["outcome"], expected) << one.dump();
    // Far more than any buffer between the two holds: the server stopped reading it.
    if (one["bytes"].get<std::size_t>() > 100'000'000) EXPECT_EQ(one["sentWhole"], false) << one.dump();
  }
  EXPECT_EQ(server->clientCount(), 0u);
}

TEST_F(WebSocketServerSessionsTest, AnUpgradeFromABrowserPageIsRefused) {
  startServer();
  auto socket = testing::TestSyncSocket::connect(server->port(), server->certificateFingerprint(),
                                                 {.origin = std::string("https://evil.example")});
  EXPECT_FALSE(socket->connected());
  EXPECT_EQ(socket->upgradeStatus(), 403);
}

TEST_F(WebSocketServerSessionsTest, UnreadableAndOversizedFramesGetAnErrorAndTheSessionGoesOn) {
  WebSocketServerOptions options;
  options.maxFrameBytes = 2048;
  startServer(std::nullopt, options);
  testing::TestSyncSocket& socket = session();

  socket.sendText("{not json");
  EXPECT_FALSE(errorOf(socket.next()).empty());
  socket.sendText("[1, 2]");
  EXPECT_FALSE(errorOf(socket.next()).empty());
  socket.send(testing::clientMessage("noSuchType"));
  EXPECT_FALSE(errorOf(socket.next()).empty());
  socket.send(testing::clientMessage("ping", Json{{"payload", Json{{"pad", std::string(4000, 'x')}}}}));
  EXPECT_EQ(errorOf(socket.next()).rfind("Frame too large: ", 0), 0u);

  EXPECT_TRUE(socket.takeUntilPong().empty());
  EXPECT_EQ(server->clientCount(), 1u);
  EXPECT_GT(server->bytesReceived(), 4000);
}

TEST_F(WebSocketServerSessionsTest, OnlyPingPongAuthAndDisconnectPassBeforeSignIn) {
  startServer();
  testing::TestSyncSocket& socket = session();
  for (const char* type : {"snapshotRequest", "deltaRequest", "command", "watchQueryRequest", "unwatchQueryRequest"}) {
    socket.sendMessage(type);
    EXPECT_EQ(errorOf(socket.next()), "Authentication required") << type;
  }
  socket.sendMessage("pong");
  EXPECT_TRUE(socket.takeUntilPong().empty());
}

TEST_F(WebSocketServerSessionsTest, APongGivesTheLatencyInWholeMilliseconds) {
  startServer();
  testing::TestSyncSocket& socket = session();
  clock->advance(30s);
  EXPECT_EQ(socket.next()["type"], "ping");
  clock->set(clock->now() + std::chrono::microseconds(250700));
  socket.sendMessage("pong");
  runUntil([&] { return server->currentClients().at(0).latencyMs.has_value(); }, 5s, "the latency");
  EXPECT_EQ(server->currentClients().at(0).latencyMs, 250);

  socket.sendMessage("pong");  // no ping outstanding: nothing changes
  socket.takeUntilPong();
  EXPECT_EQ(server->currentClients().at(0).latencyMs, 250);
}

TEST_F(WebSocketServerSessionsTest, TheCleanupRemovesSessionsIdleMoreThanFiveWholeMinutes) {
  startServer();
  testing::TestSyncSocket& idle = signedInSession();
  testing::TestSyncSocket& recent = signedInSession();
  clock->advance(240s);
  idle.takeUntilPong();  // last activity at 4:00
  clock->advance(1s);
  recent.takeUntilPong();  // at 4:01
  clock->advance(359s);  // the tick at 10:00: 6:00 and 5:59 idle

  idle.waitClosed();
  EXPECT_EQ(server->clientCount(), 1u);
  EXPECT_EQ(disconnected.size(), 1u);
  EXPECT_FALSE(recent.closed());
}

TEST_F(WebSocketServerSessionsTest, ADisconnectMessageRemovesTheSessionAndClosesItsSocket) {
  startServer();
  testing::TestSyncSocket& socket = session();
  socket.sendMessage("disconnect");
  socket.waitClosed();
  EXPECT_EQ(disconnected.size(), 1u);
  EXPECT_EQ(server->clientCount(), 0u);
}

TEST_F(WebSocketServerSessionsTest, TheServerCanEndOneClient) {
  startServer();
  testing::TestSyncSocket& ended = session();
  testing::TestSyncSocket& other = session();
  const std::string id = server->currentClients().at(0).connectionId;

  runUntilComplete(server->disconnectClient(id));
  EXPECT_EQ(ended.next()["type"], "disconnect");
  ended.waitClosed();
  EXPECT_EQ(disconnected, std::vector<std::string>{id});
  EXPECT_EQ(server->clientCount(), 1u);
  EXPECT_FALSE(other.closed());
  runUntilComplete(server->disconnectClient("conn_unknown"));
  EXPECT_EQ(disconnected.size(), 1u);
}

}  // namespace
}  // namespace tarvex
