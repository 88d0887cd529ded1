// SPDX-License-Identifier: MIT
#pragma once
// One upgraded WebSocket of the sync server and, once its hello is accepted,
// its session: what the server's session tables hold for it. Internal to
// the server's sources.

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/async/clock.h"
#include "core/async/completion.h"
#include "core/streams/subscription.h"
#include "network/server/transport/socket_cork.h"
#include "network/server/transport/websocket_server.h"
#include "network/sync/actor_principal.h"
#include "network/sync/soup_library.h"
#include "network/sync/sync_message.h"

namespace tarvex {

struct WebSocketServer::Connection {
  Connection(WebSocketServer* owner, SoupWebsocketConnection* socket, std::string id, std::string remoteAddress);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  /// Stops the socket's signals reaching the server (idempotent).
  void detach();
  bool socketOpen() const { return libsoup().soup_websocket_connection_get_state(socket) == SOUP_WEBSOCKET_STATE_OPEN; }
  bool socketClosed() const {
    return libsoup().soup_websocket_connection_get_state(socket) == SOUP_WEBSOCKET_STATE_CLOSED;
  }
  /// Signed in, not removed and open: a session that change events go to.
  bool takesBroadcasts() const { return signedIn && !removed && socketOpen(); }

  /// Inside libsoup's C frames: what escapes the server goes to the uncaught-error handler.
  static void onMessageSignal(SoupWebsocketConnection*, gint type, GBytes* bytes, gpointer self) noexcept;
  static void onErrorSignal(SoupWebsocketConnection*, GError* error, gpointer self) noexcept;
  static void onClosedSignal(SoupWebsocketConnection*, gpointer self) noexcept;

  WebSocketServer* server;
  SoupWebsocketConnection* socket;  // a reference of our own
  /// The gathering stream the socket writes through (socket_cork.h), found
  /// once; null for a socket that stands on none. The socket holds it.
  GIOStream* writes;
  /// Its read side, with the bound on one message (message_budget_input.h);
  /// null with `writes`.
  GInputStream* reads;
  std::string id;
  std::string remoteAddress;
  /// The peer's address and port as the acceptor knows the connection (a reference of our own), or null.
  GSocketAddress* acceptedAs = nullptr;
  std::vector<gulong> handlers;
  /// Set up in this order among the server's connections.
  std::int64_t order = 0;
  /// Until its hello the hello's deadline, then the sign-in's.
  Subscription admissionDeadline;
  std::vector<Completer<void>> closeWaiters;

  bool helloAccepted = false;
  bool removed = false;  // its session was removed: nothing more is written or handled
  std::deque<SyncMessageV2> queue;
  bool draining = false;

  // The session tables' row of this connection (valid while it is open).
  Clock::TimePoint lastActivity{};
  Clock::TimePoint connectedAt{};
  std::optional<Clock::TimePoint> pingSentAt;
  std::optional<std::int64_t> latencyMs;
  bool signedIn = false;
  int protocolVersion = 0;
  std::optional<ActorPrincipal> principal;
  std::string deviceName;
  std::optional<std::string> userName;
  std::optional<std::string> deviceId;
  int signInFailures = 0;
  /// Its authRequests queued or being checked: a session signing in keeps its place.
  int signInsUnderWay = 0;
  /// While one of its commands runs: what keeps that command's change events
  /// back until its result joins them, so that they reach the client in one
  /// write (set and cleared by handleCommand; messages run one at a time).
  SocketCork* untilResult = nullptr;
  /// The snapshot being sent to this session, if any.
  std::shared_ptr<SnapshotTransfer> snapshot;
};

/// One snapshot on its way to a session, a page at a time. A terminal that
/// asks for it in its request ({"acknowledgesPages": true}) acknowledges the
/// pages it has applied (a `snapshotRequest` whose payload holds
/// "pagesApplied") and the sender waits while the window is full; for a
/// plain request the sender waits for each page to leave for the socket
/// before it reads the next.
struct WebSocketServer::SnapshotTransfer {
  std::string requestId;  // the request's message id, echoed in every page and the end
  bool acknowledged = false;  // the terminal acknowledges its pages
  int pagesSent = 0;
  int pagesApplied = 0;
  bool expired = false;  // its time limit passed
  bool ended = false;    // replaced by a newer request, or its session went
  bool waitsForSocket = false;  // a plain transfer's page has not all left yet
  Subscription deadline;
  std::optional<Completer<void>> waiting;

  /// Resumes the sender, if it waits.
  void wake() {
    if (!waiting) return;
    Completer<void> woken = std::move(*waiting);
    waiting.reset();
    woken.complete();
  }
  Task<void> woken() {
    waiting.emplace();
    return waiting->task();
  }
};

}  // namespace tarvex
