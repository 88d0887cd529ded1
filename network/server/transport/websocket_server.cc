// SPDX-License-Identifier: MIT
// The server's lifecycle, counters, client list and HTTP answers.
#include "network/server/transport/websocket_server.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <stdexcept>

#include "core/async/cancellation.h"
#include "core/errors/state_error.h"
#include "core/l10n/app_exception.h"
#include "core/l10n/best_effort.h"
#include "core/platform/network_interfaces.h"
#include "core/utils/app_logger.h"
#include "data/daos/ingredients_dao.h"
#include "data/daos/products_dao.h"
#include "data/database/app_database.h"
#include "data/database/database_location.h"
#include "network/server/transport/gathering_stream.h"
#include "network/server/transport/image_content_type.h"
#include "network/server/transport/shared_listening_socket.h"
#include "network/server/transport/tls_acceptor.h"
#include "network/server/transport/websocket_connection.h"
#include "network/sync/soup_debug_messages.h"
#include "network/sync/soup_library.h"

namespace tarvex {
namespace {

// handleRequest calls this before it chooses an answer, so a preflight, a 404 and an image all
// carry the same headers. Replacing instead of appending leaves one value per name. The one path
// that takes a header back is the upgrade at "/ws", which removes "Connection" again.
void setAnswerHeaders(SoupServerMessage* message) {
  SoupMessageHeaders* headers = libsoup().soup_server_message_get_response_headers(message);
  libsoup().soup_message_headers_replace(headers, "Access-Control-Allow-Origin", "*");
  libsoup().soup_message_headers_replace(headers, "Access-Control-Allow-Methods", "GET, POST, OPTIONS");
  libsoup().soup_message_headers_replace(headers, "Access-Control-Allow-Headers", "Content-Type");
  // libsoup keeps a connection alive only for a server that listens itself;
  // ours are handed over by the acceptor, so each ends after its answer.
  // Said, so that no client sends its next request into the close.
  libsoup().soup_message_headers_replace(headers, "Connection", "close");
}

// Only the header's value is lowered, so `token` must be passed in lower case. The match is a
// substring search: "keep-alive, Upgrade" holds "upgrade". An absent header counts as not holding
// it.
bool headerHasToken(SoupMessageHeaders* headers, const char* name, const char* token) {
  const char* value = libsoup().soup_message_headers_get_list(headers, name);
  if (!value) return false;
  std::string lower(value);
  // The lambda takes an unsigned char because std::tolower is undefined for a negative value,
  // which a plain char above 127 may be.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.find(token) != std::string::npos;
}

// Both headers must agree. A plain GET of "/ws" fails here and ends as a 404 in handleRequest.
bool isUpgradeRequest(SoupServerMessage* message) {
  SoupMessageHeaders* headers = libsoup().soup_server_message_get_request_headers(message);
  return headerHasToken(headers, "Upgrade", "websocket") && headerHasToken(headers, "Connection", "upgrade");
}

// The image index segment: a decimal integer (sign allowed), 0 when it is none.
long long imageIndexOf(const std::string& segment) {
  std::string_view text(segment);
  // std::from_chars reads a leading '-' but not a '+', so the plus goes first: "+2" gives 2.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  long long value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole segment must be used up: "2x" stops at the 'x' and gives 0, as does a number too
  // large for long long. "-1" is a valid integer and comes back as -1, so the caller has to check
  // the range.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return 0;
  return value;
}

// The segments after the leading "/", empty ones kept: the handler's path
// comes percent-decoded, so an id holding "/" shows as more segments (or an
// empty one), and must not be read as another entity's id.
std::vector<std::string> pathSegments(const std::string& path) {
  // For "/api/images/product/42/0" the result is "api", "images", "product", "42", "0", five
  // segments, which is the count serveImage insists on.
  std::vector<std::string> segments;
  std::size_t start = path.starts_with('/') ? 1 : 0;
  // The comparison includes the end of the string so that a trailing slash yields its empty
  // segment: "/a/" gives "a" and then "", where a plain less-than would give "a" alone.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    segments.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return segments;
}

// Keeps a paused request alive until its answer is set, then lets it go.
class PausedRequest {
 public:
  // Pausing keeps libsoup from sending the answer when the handler returns, while the coroutine
  // still waits for the database. The reference keeps the message valid over that wait.
  explicit PausedRequest(SoupServerMessage* message)
      : message_(static_cast<SoupServerMessage*>(g_object_ref(message))) {
    libsoup().soup_server_message_pause(message_);
  }
  // Runs on each way out of the coroutine, a cancellation included. Status 0 means no answer was
  // set, so the client gets a 500. The unpause lets the answer go and must come before our
  // reference is given up.
  ~PausedRequest() {
    if (libsoup().soup_server_message_get_status(message_) == 0)
      libsoup().soup_server_message_set_status(message_, 500, nullptr);
    libsoup().soup_server_message_unpause(message_);
    g_object_unref(message_);
  }
  // A copy would unpause and unreference the same message twice.
  PausedRequest(const PausedRequest&) = delete;
  PausedRequest& operator=(const PausedRequest&) = delete;
  SoupServerMessage* get() const { return message_; }

 private:
  SoupServerMessage* message_;
};

}  // namespace

// The clock and the throttle are read from the member `options_`, since the parameter has been
// moved from by then. This relies on `options_` being declared before both in the class, because
// members are initialised in declaration order.
WebSocketServer::WebSocketServer(std::shared_ptr<AppDatabase> database, ConnectionCallback onConnected,
                                 ConnectionCallback onDisconnected, std::optional<std::string> serverName,
                                 WebSocketServerOptions options)
    : database_(std::move(database)),
      onConnected_(std::move(onConnected)),
      onDisconnected_(std::move(onDisconnected)),
      serverName_(std::move(serverName)),
      options_(std::move(options)),
      clock_(options_.clock ? options_.clock : systemClock()),
      signInThrottle_(options_.signInThrottle) {}

// A destructor cannot await, so it takes the immediate teardown and not stop().
WebSocketServer::~WebSocketServer() { dispose(); }

std::int64_t WebSocketServer::nowMilliseconds() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(clock_->now().time_since_epoch()).count();
}

DateTime WebSocketServer::nowLocal() const { return DateTime::fromMicroseconds(clock_->nowMicroseconds()); }

// Everything that can fail while the port is being opened is held in locals, and `soupServer_`,
// which isRunning() reads, is set only once the acceptor stands. There is no co_await in the body,
// so no other main-loop work comes between its steps.
Task<void> WebSocketServer::start() {
  if (soupServer_) throw StateError("Server already running");

  // stop() keeps the certificate, so a restart of the same object presents the same one and its
  // fingerprint does not change.
  if (!certificate_) {
    std::filesystem::path folder = options_.dataFolder;
    // With no folder configured and no application-support folder to be had, the certificate goes
    // to the working directory.
    if (folder.empty()) folder = applicationSupportDirectory().value_or(".");
    certificate_ = ServerCertificate::loadOrCreate(folder, serverName_.value_or(kDefaultName));
  }

  GSocket* socket = openSharedListeningSocket(options_.port);
  // The TLS handshakes are ours (tls_acceptor.h): HTTP gets each client only
  // once its handshake has ended, so no close of the server waits for one.
  SoupServer* server = libsoup().soup_server_new("server-header", "TarvexPOS", nullptr);
  // No compressed frames: libsoup holds a frame to its size limit as it came,
  // so a compressed one inflates far past the limit before anything of ours
  // sees it. Our terminals never ask for it.
  libsoup().soup_server_remove_websocket_extension(server, libsoup().soup_websocket_extension_deflate_get_type());
  dropUnwantedSoupDebugMessages();
  try {
    acceptor_ = std::make_unique<TlsAcceptor>(
        socket, certificate_->tlsCertificate(), clock_,
        TlsAcceptor::Options{.requestDeadline = options_.requestDeadline,
                             .maxConnections = options_.maxConnections,
                             .maxConnectionsPerPeer = options_.maxConnectionsPerPeer},
        [this](GIOStream* tls, GSocketAddress* local, GSocketAddress* remote) {
          GError* error = nullptr;
          // Every session's writes can be gathered into bursts (SocketCork).
          GIOStream* stream = newGatheringStream(tls);
          // `soupServer_` is still null until start() assigns it below, and a client handed over
          // before that is not served. On a refusal `error` may hold the reason; the fallback text
          // covers a null one.
          if (soupServer_ && !libsoup().soup_server_accept_iostream(soupServer_, stream, local, remote, &error))
            AppLogger::debug(std::string("Could not serve a client: ") + (error ? error->message : "unknown error"));
          g_clear_error(&error);
          // This drops the reference newGatheringStream gave us; libsoup holds its own on a stream
          // it has accepted.
          g_object_unref(stream);
        });
  } catch (...) {
    // No member owns the socket or the server yet, so both are released here before the failure
    // goes on to the caller. `soupServer_` is still null, and start() can be tried again.
    g_object_unref(socket);
    g_object_unref(server);
    throw;
  }
  // With port 0 the system picks the port, so the real one is read back from the socket; port()
  // reports it while the server runs.
  boundPort_ = localPortOf(socket);
  g_object_unref(socket);
  soupServer_ = server;

  // Only a listening server holds its services and start time: a start that
  // failed above leaves the object as stopped as it was.
  mutation_ = std::make_shared<MutationService>(database_, clock_);
  mutation_->setOnCommitted([this](const std::vector<CommittedChange>& changes,
                                   const std::optional<std::string>& connectionId) {
    // The hold must come before the broadcast. The other way round, the sender's own change events
    // would already be written when the hold begins, and would not join its result.
    holdUntilResult(connectionId);
    broadcastCommittedChanges(changes);
  });
  QueryService::SendToClient sendToClient = [this](const std::string& connectionId, const std::string& text) {
    // The connection is looked up by id at each send, not captured, because it may have closed
    // since the query was watched. An update for one that is gone or no longer open is dropped
    // without a log line.
    auto found = connections_.find(connectionId);
    if (found == connections_.end() || !isOpen(*found->second)) return;
    if (!sendText(*found->second, text)) AppLogger::debug("Error sending query update to " + connectionId + ": socket closed");
  };
  queryService_ = options_.makeQueryService ? options_.makeQueryService(database_, std::move(sendToClient))
                                            : std::make_shared<QueryService>(database_, std::move(sendToClient), clock_);
  startTime_ = nowLocal();
  // The counters cover one run of the server: each start begins them at zero, while stop() leaves
  // the last figures readable.
  totalOperations_ = 0;
  bytesSent_ = 0;
  bytesReceived_ = 0;
  AppLogger::debug("Server listening on port " + std::to_string(boundPort_));
  logInterfaces();

  // Each connection's request deadline ends when its request has been read.
  g_signal_connect(soupServer_, "request-read", G_CALLBACK(&WebSocketServer::onRequestRead), this);
  g_signal_connect(soupServer_, "request-finished", G_CALLBACK(&WebSocketServer::onRequestFinished), this);
  libsoup().soup_server_add_handler(soupServer_, nullptr, &WebSocketServer::onRequest, this, nullptr);
  // libsoup picks one handler by path, so "/ws" needs onRequest registered on it as well as the
  // WebSocket handler. The ordinary handler runs first, and the upgrade follows only if it set no
  // status; that is how handleRequest can refuse a socket or make room for it.
  libsoup().soup_server_add_handler(soupServer_, "/ws", &WebSocketServer::onRequest, this, nullptr);
  libsoup().soup_server_add_websocket_handler(soupServer_, "/ws", nullptr, nullptr, &WebSocketServer::onWebSocket, this,
                                              nullptr);

  // The timers come last, so neither is running after a start that failed to open the port. Both
  // call into `this`, and stop() and dispose() cancel them before anything else of the sessions is
  // taken down.
  cleanupTimer_ = clock_->schedule(options_.cleanupInterval, [this] { cleanupInactive(); }, true);
  pingTimer_ = clock_->schedule(options_.pingInterval, [this] { broadcastPing(); }, true);
  co_return;
}

// Only informative: if the interfaces cannot be listed, the failure is logged and the start goes
// on.
void WebSocketServer::logInterfaces() const {
  try {
    for (const Ipv4InterfaceAddress& entry : listIpv4InterfaceAddresses()) {
      AppLogger::debug("Server IP: " + entry.address + " on " + entry.interfaceName + " → ws://" + entry.address +
                       ":" + std::to_string(boundPort_) + "/ws");
    }
  } catch (const std::exception&) {
    logBestEffortFailure("Could not enumerate network interfaces");
  }
}

// The acceptor and timers end first so that nothing new begins, then the sessions are closed one
// by one, then the query service and the HTTP server go. Unlike dispose(), it leaves the clients
// stream open, so the object can be started again.
Task<void> WebSocketServer::stop() {
  acceptor_.reset();  // no new client, and the handshakes under way are cut
  cleanupTimer_.cancel();
  pingTimer_.cancel();
  // The loop below awaits, and other main-loop work may run meanwhile, so it walks a copy. By then
  // `sessions_` is empty and clientCount() says 0.
  std::vector<std::shared_ptr<Connection>> open = sessions_;
  // The tables go first: sessions ended here reach no removal callback.
  for (const auto& connection : sessions_) connection->removed = true;
  sessions_.clear();
  for (const auto& connection : open) {
    try {
      auto closing = closeSocket(connection, SOUP_WEBSOCKET_CLOSE_GOING_AWAY, "Server stopped");
      co_await std::move(closing);
    } catch (const OperationCancelled&) {
      // A cancellation must reach whoever awaits stop(). Any other failure is only logged, so that
      // one bad socket does not keep the next from being closed.
      throw;
    } catch (...) {
      logBestEffortFailure("Error closing socket during stop");
    }
  }
  if (queryService_) queryService_->dispose();
  queryService_.reset();
  if (soupServer_) {
    libsoup().soup_server_disconnect(soupServer_);
    g_object_unref(soupServer_);
    // Null is what isRunning() and the check at the top of start() look at; from here a new start
    // is possible.
    soupServer_ = nullptr;
  }
  // Connections that never said hello are cut with the listener.
  for (auto& [id, connection] : connections_) {
    // `removed` stops further writing and handling, and detach() stops the socket's signals. Both
    // are needed before the table lets go of the connection, since others may still hold a
    // reference to it.
    connection->removed = true;
    connection->detach();
  }
  connections_.clear();
  // With 0 here port() falls back to the configured port.
  boundPort_ = 0;
  startTime_.reset();
  AppLogger::debug("Server stopped");
}

// The synchronous counterpart of stop(): it asks each open socket to close but does not wait for
// the peer. It also stops the tasks in `scope_` and closes the clients stream, which is why the
// object cannot be used afterwards.
void WebSocketServer::dispose() {
  cleanupTimer_.cancel();
  pingTimer_.cancel();
  if (queryService_) queryService_->dispose();
  queryService_.reset();
  for (auto& [id, connection] : connections_) {
    connection->removed = true;
    // Detached before the close, so that no signal from the closing socket reaches the server
    // while this loop walks `connections_`.
    connection->detach();
    if (connection->socketOpen())
      libsoup().soup_websocket_connection_close(connection->socket, SOUP_WEBSOCKET_CLOSE_GOING_AWAY, "Server stopped");
  }
  sessions_.clear();
  connections_.clear();
  startTime_.reset();
  // The acceptor's callback reads `soupServer_`, so the acceptor goes before the server it hands
  // clients to.
  acceptor_.reset();
  if (soupServer_) {
    libsoup().soup_server_disconnect(soupServer_);
    g_object_unref(soupServer_);
    soupServer_ = nullptr;
  }
  boundPort_ = 0;
  scope_.requestStop();
  clients_.close();
}

std::size_t WebSocketServer::connectionCount() const noexcept {
  return acceptor_ ? acceptor_->connectionCount() : 0;
}

std::size_t WebSocketServer::handshakesUnderWay() const noexcept {
  return acceptor_ ? acceptor_->handshakesUnderWay() : 0;
}

// Builds a fresh list by value, in the order the hellos were accepted. Connections still waiting
// for their hello are not in `sessions_` and so do not appear.
std::vector<ClientInfo> WebSocketServer::currentClients() const {
  std::vector<ClientInfo> list;
  list.reserve(sessions_.size());
  for (const auto& c : sessions_) {
    auto local = [](Clock::TimePoint t) {
      return DateTime::fromMicroseconds(
          std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count());
    };
    // The fallback texts are put in for the list only; the connection itself keeps its empty
    // address or device name.
    list.push_back(ClientInfo{c->id, c->remoteAddress.empty() ? "unknown" : c->remoteAddress, local(c->connectedAt),
                              local(c->lastActivity), c->latencyMs,
                              c->deviceName.empty() ? "Cliente" : c->deviceName, c->userName});
  }
  return list;
}

// ---- HTTP ------------------------------------------------------------------

// The callbacks run inside libsoup's C frames: nothing may unwind through
// them, so what escapes goes to the uncaught-error handler.
void WebSocketServer::onRequest(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                                void* self) noexcept try {
  // A null path becomes "", which matches no route and gets a 404, unless the method is OPTIONS.
  static_cast<WebSocketServer*>(self)->handleRequest(message, path ? path : "");
} catch (...) {
  reportUncaughtError(std::current_exception());
}

void WebSocketServer::onRequestRead(SoupServer*, SoupServerMessage* message, void* self) noexcept try {
  auto* server = static_cast<WebSocketServer*>(self);
  // stop() and dispose() drop the acceptor before they disconnect the HTTP server, so a signal
  // arriving in between finds none. The acceptor is told which connection is meant by its remote
  // address.
  if (server->acceptor_) server->acceptor_->requestRead(libsoup().soup_server_message_get_remote_address(message));
} catch (...) {
  reportUncaughtError(std::current_exception());
}

void WebSocketServer::onRequestFinished(SoupServer*, SoupServerMessage* message, void* self) noexcept try {
  auto* server = static_cast<WebSocketServer*>(self);
  if (server->acceptor_) server->acceptor_->answerDone(libsoup().soup_server_message_get_remote_address(message));
} catch (...) {
  reportUncaughtError(std::current_exception());
}

// The routes are tried in order, and each leaves in one of three ways: with a status set, with the
// answer handed to a spawned task, or, for an admitted upgrade, with no status at all. That last
// case is the signal for libsoup to go on to the WebSocket handler, so a status set there would
// stop the upgrade.
void WebSocketServer::handleRequest(SoupServerMessage* message, const std::string& path) {
  setAnswerHeaders(message);
  const std::string method = libsoup().soup_server_message_get_method(message);
  // Answered before the path is looked at, so a preflight gets 204 and the shared headers whatever
  // it asks about.
  if (method == "OPTIONS") {
    libsoup().soup_server_message_set_status(message, SOUP_STATUS_NO_CONTENT, nullptr);
    return;
  }
  if (path == "/api/status") {
    Json status = Json::object();
    status["status"] = "ok";
    status["clients"] = clientCount();
    status["name"] = serverName_.value_or(kDefaultName);
    const std::string body = status.dump();
    libsoup().soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
    // The body is a local string, so libsoup must take a copy; it sends the answer after this
    // function has returned.
    libsoup().soup_server_message_set_response(message, "application/json; charset=utf-8", SOUP_MEMORY_COPY,
                                               body.data(), body.size());
    return;
  }
  if (path.rfind("/api/images/", 0) == 0) {
    // The task lives in `scope_`, where dispose() can stop it. It takes the path by value because
    // it may outlive this call and the caller's string.
    scope_.spawn(serveImage(message, path));
    return;
  }
  if (path == "/ws" && isUpgradeRequest(message)) {
    SoupMessageHeaders* headers = libsoup().soup_server_message_get_request_headers(message);
    if (libsoup().soup_message_headers_get_one(headers, "Origin")) {
      // A browser page must not open a session with the user's network access.
      libsoup().soup_server_message_set_status(message, SOUP_STATUS_FORBIDDEN, nullptr);
      return;
    }
    // The upgrade's answer needs its own "Connection: Upgrade", so the "close" set at the top must
    // not stand in its way.
    libsoup().soup_message_headers_remove(libsoup().soup_server_message_get_response_headers(message), "Connection");
    // With the default limit of 20, the upgrade that finds 20 connections waiting makes the oldest
    // of them leave.
    if (pendingConnections() >= options_.maxPendingConnections) {
      // The newcomer takes the place of whoever has waited longest for its hello.
      std::shared_ptr<Connection> oldest = oldestWaitingForHello();
      // The limit can be reached with nobody to replace: with `maxPendingConnections` at 0 the
      // test above holds although no one waits. The newcomer is then refused with 503.
      if (!oldest) {
        libsoup().soup_server_message_set_status(message, SOUP_STATUS_SERVICE_UNAVAILABLE, nullptr);
        return;
      }
      closeUnadmitted(oldest, "Hello required");
    }
    return;  // no status: the WebSocket handler upgrades it
  }
  libsoup().soup_server_message_set_status(message, SOUP_STATUS_NOT_FOUND, nullptr);
}

Task<void> WebSocketServer::serveImage(SoupServerMessage* message, std::string path) {
  // Constructed first, so the message is paused before the first co_await and released only after
  // the last statement has set its status.
  PausedRequest request(message);
  const std::vector<std::string> segments = pathSegments(path);
  // An id that holds a slash fails the count: "/api/images/product/a/b/0" has six segments and
  // gets a 404.
  if (segments.size() != 5 || std::ranges::any_of(segments, &std::string::empty)) {
    libsoup().soup_server_message_set_status(request.get(), SOUP_STATUS_NOT_FOUND, nullptr);
    co_return;
  }
  try {
    // Text that is no number gives 0, so "/api/images/product/42/abc" answers with the first
    // image.
    const long long index = imageIndexOf(segments[4]);
    auto reading = entityImages(segments[2], segments[3]);
    std::vector<Bytes> images = co_await std::move(reading);
    // The index counts from 0: with three images, 2 is the last and 3 gets a 404. An unknown type,
    // a missing row and an entity without images all arrive here as an empty list.
    if (images.empty() || index >= static_cast<long long>(images.size())) {
      libsoup().soup_server_message_set_status(request.get(), SOUP_STATUS_NOT_FOUND, nullptr);
      co_return;
    }
    // A negative index on an entity that has images is thrown to the handler below and becomes a
    // 500. This check must stand before the cast to std::size_t, which would turn -1 into a huge
    // position.
    if (index < 0) throw std::out_of_range("Invalid image index: " + std::to_string(index));
    const Bytes& image = images[static_cast<std::size_t>(index)];
    libsoup().soup_server_message_set_status(request.get(), SOUP_STATUS_OK, nullptr);
    // Copied because `images` is destroyed when the coroutine ends.
    libsoup().soup_server_message_set_response(request.get(), detectImageContentType(image).c_str(), SOUP_MEMORY_COPY,
                                               reinterpret_cast<const char*>(image.data()), image.size());
    bytesSent_ += static_cast<std::int64_t>(image.size());
  } catch (const OperationCancelled&) {
    // No status is set on this path; the destructor of `request` answers with 500.
    throw;
  } catch (...) {
    AppLogger::debug("Error serving image: " + errorText(std::current_exception()));
    libsoup().soup_server_message_set_status(request.get(), SOUP_STATUS_INTERNAL_SERVER_ERROR, nullptr);
  }
}

// The type and id are taken by value, so they stay valid in the coroutine while the database read
// is awaited.
Task<std::vector<Bytes>> WebSocketServer::entityImages(std::string entityType, std::string entityId) {
  // Stays empty for a type other than the two below and for an id with no row; the caller gets an
  // empty list in both cases, not an error.
  std::optional<ImageList> images;
  if (entityType == "product") {
    auto reading = database_->productsDao().getProductById(entityId);
    if (auto product = co_await std::move(reading)) images = product->images;
  } else if (entityType == "ingredient") {
    auto reading = database_->ingredientsDao().getById(entityId);
    if (auto ingredient = co_await std::move(reading)) images = ingredient->images;
  }
  if (!images) co_return std::vector<Bytes>{};
  co_return images->toVector();
}

}  // namespace tarvex
