// SPDX-License-Identifier: MIT
// The server's connections before and beside the sessions: the deadline until
// a request (never on a session), a flood of silent and half-sent connections
// from a peer that shares no code with ours, a terminal served while silent
// connections retake every place, the place a newcomer past the cap takes, a
// shop's many connections behind one address, session callbacks that throw
// (on the server's side and the client's), and client sockets without delay.
#include <gtest/gtest.h>

#include <libsoup/soup.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/platform/descriptor_limit.h"
#include "data/daos/products_dao.h"
#include "network/client/certificate_pin.h"
#include "network/client/pinned_web_socket.h"
#include "network/client/tcp_no_delay.h"
#include "network/server/support/child_process.h"
#include "network/server/support/sync_server_fixture.h"
#include "network/server/support/tls_test_peer.h"
#include "support/uncaught_errors.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using testing::runUntil;
using testing::runUntilComplete;

class WebSocketServerConnectionsTest : public testing::SyncServerFixture {};

TEST_F(WebSocketServerConnectionsTest, HalfARequestIsCutAtTheDeadlineFromTheAcceptWhileASessionIsNot) {
  startServer();
  testing::TestSyncSocket& open = session();
  auto peer = testing::TlsTestPeer::connect(server->port());
  clock->advance(5s);
  peer->write("GET /api/status HTTP/1.1\r\nHost: 127.0.0.1\r\n");  // the empty line never comes

  clock->advance(WebSocketServerOptions{}.requestDeadline - 5s - 1ms);
  // A round trip on the session after the advance: a close it had set going is out by then.
  EXPECT_EQ(open.takeUntilPong().size(), 0u);
  EXPECT_FALSE(peer->closedNow());
  clock->advance(1ms);
  EXPECT_TRUE(peer->closedByServer());
  EXPECT_EQ(open.takeUntilPong().size(), 0u);  // the session lives on
  EXPECT_EQ(server->clientCount(), 1u);
}

TEST_F(WebSocketServerConnectionsTest, AFloodOfSilentAndHalfSentConnectionsNeitherStopsTheServerNorOutlivesTheDeadline) {
  if (!std::filesystem::exists("/usr/bin/python3")) GTEST_SKIP() << "no /usr/bin/python3";
  raiseDescriptorLimit();
  startServer();
  // Well past the server's caps on connections (256) and on handshakes under
  // way, so every refusal path runs, and small enough that a loaded machine
  // (or AddressSanitizer, where a TLS handshake costs twenty times as much)
  // tries it all well inside the test's time.
#ifdef __SANITIZE_ADDRESS__
  constexpr int kSilent = 250;
  constexpr int kHalfSent = 50;
#else
  constexpr int kSilent = 400;
  constexpr int kHalfSent = 100;
#endif
  testing::ChildProcess flood({"/usr/bin/python3", TARVEX_CONNECTION_FLOOD, std::to_string(server->port()),
                               std::to_string(kSilent), std::to_string(kHalfSent), "20"});
  const std::optional<std::string> tried = flood.readLine(std::chrono::seconds(180));
  ASSERT_TRUE(tried) << "the flood reported nothing";
  const Json counts = Json::parse(*tried);
  EXPECT_EQ(counts["opened"].get<int>() + counts["refused"].get<int>(), kSilent + kHalfSent) << *tried;

  // While the flood holds its connections, a terminal signs in and the status answers.
  testing::TestSyncSocket& terminal = signedInSession();
  EXPECT_EQ(http("GET", "/api/status").status, 200);

  clock->advance(WebSocketServerOptions{}.requestDeadline);
  const std::optional<std::string> closed = flood.readLine(std::chrono::seconds(90));
  ASSERT_TRUE(closed) << "the flood did not see its end";
  const Json end = Json::parse(*closed);
  EXPECT_EQ(end["closed"], end["of"]) << *closed;
  EXPECT_EQ(flood.waitExit(), 0);

  EXPECT_EQ(terminal.takeUntilPong().size(), 0u);
  EXPECT_EQ(http("GET", "/api/status").status, 200);
  EXPECT_EQ(server->clientCount(), 1u);
}

// Silent connections from a few addresses take every place the server frees,
// the moment it frees it: a terminal's connection, which proves itself as it
// goes (its handshake, then its request) and comes from an address that holds
// few, is never the one that makes room.
// The terminal is a process of its own, as on the LAN: its first bytes follow
// its connect at once, not a turn of this process's main loop.
TEST_F(WebSocketServerConnectionsTest, ATerminalIsServedWhileSilentConnectionsRetakeEveryPlace) {
  if (!std::filesystem::exists("/usr/bin/python3")) GTEST_SKIP() << "no /usr/bin/python3";
  raiseDescriptorLimit();
  WebSocketServerOptions options;
  options.maxConnections = 12;
  startServer(std::nullopt, options);
  addUser("u-ana", "ana", "secret");
  // Eight lanes share each address, as a flood's machines hold many connections each.
  testing::ChildProcess flood(
      {"/usr/bin/python3", TARVEX_SILENT_FLOOD, std::to_string(server->port()), "32", "32", "8"});
  ASSERT_TRUE(flood.readLine(std::chrono::seconds(60))) << "the flood did not start";
  runUntil([&] { return server->connectionCount() >= options.maxConnections; }, 30s, "the flood to take every place");

  testing::ChildProcess terminal(
      {"/usr/bin/python3", TARVEX_TERMINAL_SIGN_INS, std::to_string(server->port()), "ana", "secret", "10"});
  const std::optional<std::string> line = terminal.readLine(std::chrono::seconds(120));
  flood.kill();
  ASSERT_TRUE(line) << "the terminal reported nothing";
  const Json seen = Json::parse(*line);
  EXPECT_EQ(seen["signedIn"], 10) << *line;
  EXPECT_EQ(terminal.waitExit(), 0);
}

// At the cap a terminal whose handshake has just ended, its request on the
// way, is not the one that makes room, though it came first: of the
// connections that have proved as little (a flood's, silent since their
// accept), the address that holds the most goes first; the terminal is then
// served.
TEST_F(WebSocketServerConnectionsTest, AtTheCapATerminalAboutToSendItsRequestKeepsItsPlaceAndIsServed) {
  WebSocketServerOptions options;
  options.maxConnections = 4;
  startServer(std::nullopt, options);
  auto terminal = testing::TlsTestPeer::connect(server->port(), "127.0.0.3");
  runUntil([&] { return server->connectionCount() == 1 && server->handshakesUnderWay() == 0; }, 10s,
           "the terminal's handshake to end on the server too");
  std::vector<int> flood;
  for (int i = 0; i < 3; ++i) flood.push_back(testing::connectPlain(server->port(), "127.0.0.4"));
  runUntil([&] { return server->connectionCount() == 4; }, 10s, "every place taken");

  auto newcomer = testing::TlsTestPeer::connect(server->port(), "127.0.0.8");
  EXPECT_FALSE(terminal->closedNow());
  EXPECT_FALSE(newcomer->closedNow());
  EXPECT_EQ(server->connectionCount(), 4u);

  terminal->write("GET /api/status HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  const std::string answer = terminal->readUntilClosed();
  EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
  for (int fd : flood) ::close(fd);
}

// A shop behind one router: its terminals' sessions and their image requests
// come from one address, past the bound that a stranger's address keeps.
TEST_F(WebSocketServerConnectionsTest, AShopBehindOneAddressKeepsItsSessionsAndImageRequestsPastTheAddressBound) {
  const Bytes png{0x89, 0x50, 0x4E, 0x47};
  runUntilComplete(database->productsDao().createProduct(
      {.id = std::string("p1"), .name = std::string("Café"), .images = std::optional<ImageList>(ImageList(std::vector<Bytes>{png}))}));
  addUser("u-ana", "ana", "secret");
  WebSocketServerOptions options;
  options.maxConnectionsPerPeer = 4;
  startServer(std::nullopt, options);
  std::vector<testing::TestSyncSocket*> terminals;
  for (int i = 0; i < 3; ++i) {
    terminals.push_back(&connect({.localAddress = "127.0.0.5"}));
    terminals.back()->hello();
    ASSERT_EQ(terminals.back()->signIn("ana", "secret")["payload"]["success"], true) << i;
  }
  // Two images for each terminal at once: nine connections from the address.
  const std::vector<std::string> images(6, "/api/images/product/p1/0");
  EXPECT_EQ(testing::concurrentGets(server->port(), server->certificateFingerprint(), "127.0.0.5", images),
            std::vector<int>(6, 200));

  std::vector<std::unique_ptr<testing::TlsTestPeer>> stranger;
  for (int i = 0; i < 4; ++i) stranger.push_back(testing::TlsTestPeer::connect(server->port(), "127.0.0.9"));
  EXPECT_THROW(testing::TlsTestPeer::connect(server->port(), "127.0.0.9"), std::runtime_error);  // closed at once
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(stranger[i]->closedNow()) << i;
  for (testing::TestSyncSocket* terminal : terminals) EXPECT_TRUE(terminal->takeUntilPong().empty());
}

TEST_F(WebSocketServerConnectionsTest, AServerCallbackThatThrowsReachesTheErrorRoadAndTheServerServesOn) {
  testing::UncaughtErrorLog errors;
  WebSocketServerOptions options;
  options.port = 0;
  options.dataFolder = folder.path() / "data";
  options.clock = clock;
  server = std::make_unique<WebSocketServer>(
      database, nullptr, [](const std::string&) { throw std::runtime_error("the server panel is gone"); },
      std::nullopt, std::move(options));
  runUntilComplete(server->start());

  session().close();
  runUntil([&] { return !errors.messages.empty(); }, 5s, "the callback's error");
  EXPECT_EQ(errors.messages, std::vector<std::string>{"the server panel is gone"});
  EXPECT_EQ(server->clientCount(), 0u);
  session();
  EXPECT_EQ(server->clientCount(), 1u);
}

TEST_F(WebSocketServerConnectionsTest, AClientHandlerThatThrowsReachesTheErrorRoadAndTheSocketServesOn) {
  startServer();
  testing::UncaughtErrorLog errors;
  std::shared_ptr<PinnedWebSocket> socket = runUntilComplete(PinnedWebSocket::open(
      "wss://127.0.0.1:" + std::to_string(server->port()) + "/ws", server->certificateFingerprint(), clock,
      {.keepaliveInterval = 0s}, nullptr));
  int frames = 0;
  socket->setHandlers({.onFrame =
                           [&](const std::string&) {
                             ++frames;
                             throw std::runtime_error("the screen is gone");
                           },
                       .onError = nullptr,
                       .onClosed = nullptr});
  socket->sendText(testing::clientMessage("hello", Json{{"payload", Json::object()}}).dump());
  runUntil([&] { return frames == 1; }, 5s, "the helloAck");
  socket->sendText(testing::clientMessage("ping").dump());
  runUntil([&] { return frames == 2; }, 5s, "the pong");
  EXPECT_EQ(errors.messages, (std::vector<std::string>{"the screen is gone", "the screen is gone"}));
  EXPECT_TRUE(socket->isOpen());
}

TEST_F(WebSocketServerConnectionsTest, AClientRequestConnectsWithASocketThatSendsWithoutDelay) {
  startServer();
  SoupSession* session = newPinnedSession();
  SoupMessage* message =
      soup_message_new("GET", ("https://127.0.0.1:" + std::to_string(server->port()) + "/api/status").c_str());
  sendWithoutDelay(message);
  int noDelay = -1;
  g_signal_connect(message, "network-event",
                   G_CALLBACK(+[](SoupMessage*, GSocketClientEvent event, GIOStream* connection, gpointer seen) {
                     if (event != G_SOCKET_CLIENT_CONNECTED) return;
                     gint value = 0;
                     g_socket_get_option(g_socket_connection_get_socket(G_SOCKET_CONNECTION(connection)),
                                         IPPROTO_TCP, TCP_NODELAY, &value, nullptr);
                     *static_cast<int*>(seen) = value;
                   }),
                   &noDelay);
  bool done = false;
  soup_session_send_and_read_async(
      session, message, G_PRIORITY_DEFAULT, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer flag) {
        GBytes* body = soup_session_send_and_read_finish(SOUP_SESSION(source), result, nullptr);
        if (body) g_bytes_unref(body);
        *static_cast<bool*>(flag) = true;
      },
      &done);
  runUntil([&] { return done; }, 5s, "the request to end");  // refused by the pin check: only the connect counts
  EXPECT_GT(noDelay, 0);
  g_object_unref(message);
  g_object_unref(session);
}

}  // namespace
}  // namespace tarvex
