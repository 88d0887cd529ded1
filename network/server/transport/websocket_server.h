// SPDX-License-Identifier: MIT
#pragma once
// The network server of server mode: HTTPS on every IPv4 interface (status,
// entity images, the upgrade to a sync session at "/ws"), the sync sessions
// with their hello, sign-in, commands, change broadcast, snapshots and
// deltas, and the relays to the live queries.
//
// Everything runs on the GLib main loop (no thread of its own, no locks);
// SQL runs on the database's worker. Timers and time come from the Clock.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/async/clock.h"
#include "core/async/spawn.h"
#include "core/async/task.h"
#include "core/streams/stream.h"
#include "core/streams/subscription.h"
#include "core/values/value_type.h"
#include "data/enums/entity_type.h"
#include "data/types/bytes.h"
#include "data/types/date_time.h"
#include "network/server/commands/mutation_service.h"
#include "network/server/queries/query_service.h"
#include "network/server/transport/server_certificate.h"
#include "network/server/transport/sign_in_throttle.h"
#include "network/sync/client_info.h"
#include "network/sync/sync_message.h"

typedef struct _GHashTable GHashTable;
typedef struct _GSocketAddress GSocketAddress;
typedef struct _SoupServer SoupServer;
typedef struct _SoupServerMessage SoupServerMessage;
typedef struct _SoupWebsocketConnection SoupWebsocketConnection;

namespace tarvex {

class AppDatabase;
class TlsAcceptor;

struct WebSocketServerOptions {
  /// The TCP port; 0 takes any free one (port() tells which).
  int port = 8080;
  /// Where the TLS certificate and key live; empty: the application-support folder.
  std::filesystem::path dataFolder;
  /// Time and timers; null: systemClock().
  std::shared_ptr<Clock> clock;
  /// The largest text frame handled; a larger one is answered with an error
  /// frame. The WebSocket layer itself accepts up to four times this much, so
  /// that such frames reach us instead of ending the connection.
  std::size_t maxFrameBytes = 16 * 1024 * 1024;

  /// Before its sign-in a session's messages are this small at the most: a
  /// larger one, whole or in fragments, ends the connection unread.
  std::size_t maxFrameBytesBeforeSignIn = 64 * 1024;

  /// Sessions that said hello. A hello beyond them takes the place of the
  /// oldest session that has not signed in and is not signing in (none of
  /// its authRequests queued or being checked); with no such place it is
  /// refused.
  std::size_t maxSessions = 20;
  /// Connections that have not said hello yet; a further upgrade takes the
  /// place of the oldest of them.
  std::size_t maxPendingConnections = 20;
  /// A connection that has not said hello by then is closed.
  Clock::Duration helloDeadline = std::chrono::seconds(10);
  /// A session that has not signed in by then, counted from its hello, is closed.
  Clock::Duration signInDeadline = std::chrono::minutes(2);
  /// A connection that has not sent its whole request by then, counted from
  /// its accept (the TLS handshake included) and again after each answer on a
  /// kept-alive connection, is closed.
  Clock::Duration requestDeadline = std::chrono::seconds(10);
  /// Connections at once, in all and from one address that has no signed-in
  /// session: a further one from such an address is refused; one beyond the
  /// whole takes the place of the waiting connection that has proved least
  /// (tls_acceptor.h).
  std::size_t maxConnections = 256;
  std::size_t maxConnectionsPerPeer = 32;
  Clock::Duration pingInterval = std::chrono::seconds(30);
  /// A snapshot goes out in pages of at most this many rows of one table;
  /// to a terminal that acknowledges them at most `snapshotWindow` wait for
  /// its acknowledgement at once, to any other the next page goes once the
  /// last has left for the socket; a transfer not finished within
  /// `snapshotTimeLimit` ends with an error.
  int snapshotPageRows = 2000;
  int snapshotWindow = 4;
  Clock::Duration snapshotTimeLimit = std::chrono::seconds(30);
  Clock::Duration cleanupInterval = std::chrono::seconds(300);
  SignInThrottle::Options signInThrottle;

  /// Builds the live-query service at each start; null: QueryService itself.
  std::function<std::shared_ptr<QueryService>(std::shared_ptr<AppDatabase>, QueryService::SendToClient)>
      makeQueryService;
};

class WebSocketServer {
 public:
  using ConnectionCallback = std::function<void(const std::string& connectionId)>;

  static constexpr const char* kDefaultName = "Tarvex POS Server";

  /// Stopped. `serverName` null: "Tarvex POS Server" (status and certificate).
  WebSocketServer(std::shared_ptr<AppDatabase> database, ConnectionCallback onConnected,
                  ConnectionCallback onDisconnected, std::optional<std::string> serverName,
                  WebSocketServerOptions options = {});
  /// dispose().
  ~WebSocketServer();
  WebSocketServer(const WebSocketServer&) = delete;
  WebSocketServer& operator=(const WebSocketServer&) = delete;

  /// Makes the services anew and listens. @throw StateError "Server already
  /// running"; the bind's failure (nothing listens then).
  Task<void> start();
  /// Closes every session (without removal callbacks) and the listener.
  Task<void> stop();
  /// Tears down at once and closes the clients stream; not used again.
  void dispose();
  /// Ends one session from the server side; an unknown id does nothing.
  Task<void> disconnectClient(std::string connectionId);

  bool isRunning() const noexcept { return soupServer_ != nullptr; }
  /// The port listened on while running; the configured one otherwise.
  int port() const noexcept { return boundPort_ ? boundPort_ : options_.port; }
  /// Open sessions: connections whose hello was accepted and not removed since.
  std::size_t clientCount() const noexcept { return sessions_.size(); }
  std::vector<ClientInfo> currentClients() const;
  /// Connections accepted and not yet gone: handshakes, HTTP requests and sessions alike.
  std::size_t connectionCount() const noexcept;
  /// TLS handshakes started and not yet ended (a client that has not spoken yet has none).
  std::size_t handshakesUnderWay() const noexcept;
  /// A new list at every accepted hello, sign-in with a name, pong and removal.
  Stream<std::vector<ClientInfo>> clientsStream() const { return clients_.stream(); }
  const std::optional<DateTime>& startTime() const noexcept { return startTime_; }
  std::int64_t totalOperations() const noexcept { return totalOperations_; }
  /// Text counted in characters (UTF-16 code units), images in bytes.
  std::int64_t bytesSent() const noexcept { return bytesSent_; }
  std::int64_t bytesReceived() const noexcept { return bytesReceived_; }
  /// Snapshots on their way to sessions (each holds a read of the database open).
  std::size_t snapshotsInProgress() const noexcept { return *snapshotsInProgress_; }
  /// Snapshots of plain requests whose last page waits for its socket.
  std::size_t snapshotsWaitingForTheSocket() const noexcept;
  /// The TLS certificate's SHA-256 fingerprint ("3F:A0:…", see
  /// ServerCertificate::fingerprint); empty before the first start.
  std::string certificateFingerprint() const { return certificate_ ? certificate_->fingerprint() : std::string(); }

  /// Committed changes of an in-process command gateway: sent and invalidated
  /// as a client command's are.
  void broadcastCommittedChanges(const std::vector<CommittedChange>& changes);

  struct Connection;
  struct SnapshotTransfer;

 private:
  // ---- HTTP (websocket_server.cc)
  static void onRequest(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                        void* self) noexcept;
  static void onWebSocket(SoupServer*, SoupServerMessage* message, const char* path,
                          SoupWebsocketConnection* socket, void* self) noexcept;
  static void onRequestRead(SoupServer*, SoupServerMessage* message, void* self) noexcept;
  static void onRequestFinished(SoupServer*, SoupServerMessage* message, void* self) noexcept;
  void handleRequest(SoupServerMessage* message, const std::string& path);
  Task<void> serveImage(SoupServerMessage* message, std::string path);
  Task<std::vector<Bytes>> entityImages(std::string entityType, std::string entityId);
  void logInterfaces() const;

  // ---- Sessions (websocket_server_sessions.cc)
  void handleWebSocket(SoupWebsocketConnection* socket, std::string remoteAddress, GSocketAddress* acceptedAs);
  void onFrame(const std::shared_ptr<Connection>& connection, int dataType, const std::string& text);
  void onSocketError(const std::shared_ptr<Connection>& connection, const std::string& error);
  void onSocketClosed(const std::shared_ptr<Connection>& connection);
  void handleHello(const std::shared_ptr<Connection>& connection, const SyncMessageV2& hello);
  /// Ends a connection that has not said hello or not signed in: an error
  /// frame `reason`, its session (if any) removed, then the close.
  void closeUnadmitted(const std::shared_ptr<Connection>& connection, const std::string& reason);
  std::shared_ptr<Connection> oldestWaitingForHello() const;
  std::shared_ptr<Connection> oldestWaitingForSignIn() const;
  /// A session's sign-in succeeded: no deadline of its own any more, frames up
  /// to the full size, and its address is one of the shop's for the acceptor.
  void sessionSignedIn(Connection& connection);
  /// The largest message the connection may send from now on.
  void limitIncomingMessages(Connection& connection, std::size_t maxBytes);
  void processQueue(const std::shared_ptr<Connection>& connection);
  Task<void> drain(std::shared_ptr<Connection> connection);
  Task<void> handleMessage(SyncMessageV2 message, std::shared_ptr<Connection> connection);
  Task<void> handleWatchQueryRequest(SyncMessageV2 message, std::shared_ptr<Connection> connection);
  void handleUnwatchQueryRequest(const SyncMessageV2& message, const Connection& connection);
  void handlePong(Connection& connection);
  void broadcastPing();
  void cleanupInactive();
  Task<void> closeAll(std::vector<std::shared_ptr<Connection>> connections, std::string logPrefix);
  void removeClient(const std::string& connectionId);
  void emitClients();
  bool isOpen(const Connection& connection) const;
  std::size_t pendingConnections() const;
  std::shared_ptr<Connection> openSession(const std::string& connectionId) const;

  // ---- Sending
  /// Counts and writes one frame; false (nothing written) when the session
  /// was removed or its socket is not open.
  bool sendText(Connection& connection, const std::string& text);
  bool send(Connection& connection, const SyncMessageV2& message) { return sendText(connection, message.encode()); }
  /// Writes without counting (broadcasts count once for every session).
  bool writeFrame(Connection& connection, const std::string& text);
  Task<void> closeSocket(std::shared_ptr<Connection> connection, unsigned short code, std::string reason);

  // ---- Handlers (websocket_server_handlers.cc)
  Task<void> handleAuthRequest(SyncMessageV2 message, std::shared_ptr<Connection> connection);
  void answerAuthFailure(Connection& connection, const std::string& text);
  Task<void> handleCommand(SyncMessageV2 message, std::shared_ptr<Connection> connection);
  /// The sender's own change events wait for its result, if the session is
  /// in handleCommand (the server's own commands have no sender).
  void holdUntilResult(const std::optional<std::string>& connectionId);
  /// A new snapshot for the session, or the client's acknowledgement of its pages.
  void handleSnapshotRequest(const SyncMessageV2& message, const std::shared_ptr<Connection>& connection);
  Task<void> sendSnapshot(std::shared_ptr<Connection> connection, std::shared_ptr<SnapshotTransfer> transfer);
  Task<void> handleDeltaRequest(SyncMessageV2 message, std::shared_ptr<Connection> connection);
  /// One committed change, its data as compact JSON text, to every signed-in
  /// session that may see its row (one `aboutPayroll` only an
  /// administrator's), stamped `sentAt` (ISO 8601 text). The caller tells the
  /// live queries.
  void broadcastChangeEvent(std::string_view commandType, std::string_view dataText, const std::string& entityId,
                            const std::string& entityType, std::int64_t seq, std::string_view sentAt,
                            bool aboutPayroll);
  /// The kind of a changed row whose live queries re-run; none (logged) for a name of no kind.
  static std::optional<EntityType> invalidatedType(const std::string& entityType);
  /// A user's committed change (its role, its modules, its deletion) reaches
  /// the principals of that user's sessions and re-judges their live queries
  /// at once, so that what they receive follows it from the commit on: a
  /// deleted user's sessions keep no principal.
  void refreshSignedInRights(const std::string& entityType, const std::string& entityId, bool deleted,
                             const Json& data);
  /// The session's live queries judged by its principal as it is now; each
  /// one it may no longer watch ends with the refusal, as a new watch would.
  void rejudgeLiveQueries(Connection& connection);
  /// Tells the live queries of the kinds (those of no kind left out) and of
  /// what each change implies for other kinds, all at once.
  void notifyChangesWithSideEffects(const std::vector<std::optional<EntityType>>& types);

  std::int64_t nowMilliseconds() const;
  DateTime nowLocal() const;

  std::shared_ptr<AppDatabase> database_;
  ConnectionCallback onConnected_;
  ConnectionCallback onDisconnected_;
  std::optional<std::string> serverName_;
  WebSocketServerOptions options_;
  std::shared_ptr<Clock> clock_;

  SoupServer* soupServer_ = nullptr;
  std::unique_ptr<TlsAcceptor> acceptor_;  // the listening socket and the handshakes under way
  int boundPort_ = 0;
  std::optional<ServerCertificate> certificate_;
  std::shared_ptr<MutationService> mutation_;
  std::shared_ptr<QueryService> queryService_;
  Subscription pingTimer_;
  Subscription cleanupTimer_;
  std::optional<DateTime> startTime_;
  std::int64_t totalOperations_ = 0;
  std::int64_t bytesSent_ = 0;
  std::int64_t bytesReceived_ = 0;
  std::int64_t connectionCounter_ = 0;
  // Shared with the transfers: one stopped with the server ends after it,
  // when its database read comes back.
  std::shared_ptr<std::size_t> snapshotsInProgress_ = std::make_shared<std::size_t>(0);

  /// Every live WebSocket, said hello or not, until its socket is closed.
  std::unordered_map<std::string, std::shared_ptr<Connection>> connections_;
  /// The open sessions, in the order their hellos were accepted.
  std::vector<std::shared_ptr<Connection>> sessions_;
  /// The device name last given to each device id; kept for the object's life.
  std::map<std::string, std::string> deviceNameMemory_;
  SignInThrottle signInThrottle_;

  StreamController<std::vector<ClientInfo>> clients_ = StreamController<std::vector<ClientInfo>>::broadcast();
  AsyncScope scope_;  // last: its tasks are stopped before the rest goes
};

}  // namespace tarvex
