// SPDX-License-Identifier: MIT
// Clients still in their TLS handshake: one that opened the TCP connection
// but never finishes its handshake holds neither an orderly stop nor a
// dispose (the port takes a new server at once), and is dropped after the
// handshake's time limit while the server runs.
#include <gtest/gtest.h>

#include <gio/gio.h>

#include "network/server/support/sync_server_fixture.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using testing::runUntilComplete;

class WebSocketServerStopTest : public testing::SyncServerFixture {
 protected:
  /// A TCP connection to the server that sends nothing: the server's TLS
  /// handshake waits for a hello that never comes.
  GSocketConnection* silentClient() {
    const std::size_t timers = clock->pendingTimers();
    GSocketClient* client = g_socket_client_new();
    GError* error = nullptr;
    GSocketConnection* connection =
        g_socket_client_connect_to_host(client, "127.0.0.1", static_cast<guint16>(server->port()), nullptr, &error);
    g_object_unref(client);
    EXPECT_TRUE(connection) << (error ? error->message : "");
    g_clear_error(&error);
    // The server accepts it and starts the handshake's time limit.
    testing::runUntil([&] { return clock->pendingTimers() > timers; }, testing::kDefaultTimeout,
                      "the server to accept the silent client");
    return connection;
  }

  /// Whether the server has closed the connection (a read finds its end).
  static bool closedByServer(GSocketConnection* connection) {
    GSocket* socket = g_socket_connection_get_socket(connection);
    char byte = 0;
    GError* error = nullptr;
    g_socket_set_timeout(socket, 5);
    const gssize read = g_socket_receive(socket, &byte, 1, nullptr, &error);
    const bool timedOut = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT);
    g_clear_error(&error);
    return read == 0 || (read < 0 && !timedOut);
  }
};

TEST_F(WebSocketServerStopTest, AHandshakeThatNeverEndsHoldsNeitherStopNorDispose) {
  for (const bool orderly : {true, false}) {
    SCOPED_TRACE(orderly ? "stop" : "dispose");
    startServer();
    const int port = server->port();
    testing::TestSyncSocket& signedIn = signedInSession();
    GSocketConnection* silent = silentClient();

    if (orderly) runUntilComplete(server->stop());
    server->dispose();
    EXPECT_TRUE(closedByServer(silent));
    signedIn.waitClosed();  // the signed-in client is told the server went
    g_object_unref(silent);
    sockets.clear();

    // The same port serves again.
    WebSocketServerOptions options;
    options.port = port;
    options.dataFolder = folder.path() / "data";
    options.clock = clock;
    server = std::make_unique<WebSocketServer>(database, nullptr, nullptr, std::nullopt, std::move(options));
    runUntilComplete(server->start());
    EXPECT_EQ(server->port(), port);
    EXPECT_EQ(connect().hello()["type"], "helloAck");
    server->dispose();
    server.reset();
    sockets.clear();
  }
}

TEST_F(WebSocketServerStopTest, AClientSilentInItsHandshakeIsDroppedAfterTheTimeLimitAndOthersAreServed) {
  startServer();
  GSocketConnection* silent = silentClient();
  clock->advance(WebSocketServerOptions{}.requestDeadline - 1s);
  EXPECT_EQ(connect().hello()["type"], "helloAck");  // served meanwhile
  clock->advance(1s);
  EXPECT_TRUE(closedByServer(silent));
  g_object_unref(silent);
}

}  // namespace
}  // namespace tarvex
