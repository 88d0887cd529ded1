// SPDX-License-Identifier: MIT
// Sync sessions: set-up of each upgraded WebSocket, hello and the session
// limit, the per-session queue, dispatch, ping and pong, idle cleanup and
// removal.

#include <algorithm>
#include <set>

#include "core/async/cancellation.h"
#include "core/errors/state_error.h"
#include "core/l10n/app_exception.h"
#include "core/l10n/app_language.h"
#include "core/l10n/best_effort.h"
#include "core/l10n/device_names.h"
#include "core/l10n/refusal.h"
#include "core/utils/app_logger.h"
#include "core/utils/utf16_length.h"
#include "network/server/commands/command_error.h"
#include "network/server/transport/gathering_stream.h"
#include "network/server/transport/message_budget_input.h"
#include "network/server/transport/payroll_visibility.h"
#include "network/server/transport/tls_acceptor.h"
#include "network/server/transport/websocket_connection.h"
#include "network/server/transport/websocket_server.h"
#include "network/sync/readable_command_id.h"
#include "network/sync/soup_library.h"
#include "network/sync/websocket_message_signal.h"

namespace tarvex {
namespace {

// Reads an optional field of the hello; absent and null both mean not given. Another kind throws,
// and onFrame sends the text of the exception back as an error frame.
std::optional<std::string> optionalText(const Json& payload, const char* key) {
  auto found = payload.find(key);
  if (found == payload.end() || found->is_null()) return std::nullopt;
  if (!found->is_string()) throw std::invalid_argument(std::string("Invalid hello: \"") + key + "\" is not a text");
  return found->get<std::string>();
}

}  // namespace

// ---- Connection --------------------------------------------------------------

WebSocketServer::Connection::Connection(WebSocketServer* owner, SoupWebsocketConnection* s, std::string connectionId,
                                        std::string address)
    : server(owner),
      socket(static_cast<SoupWebsocketConnection*>(g_object_ref(s))),
      writes(gatheringStreamUnder(libsoup().soup_websocket_connection_get_io_stream(socket))),
      reads(writes ? g_io_stream_get_input_stream(writes) : nullptr),
      id(std::move(connectionId)),
      remoteAddress(std::move(address)) {
  // The handlers receive a bare pointer to this object. Their ids are kept so that detach can
  // disconnect them before the object goes away.
  handlers.push_back(connectWebSocketMessage(socket, &Connection::onMessageSignal, this));
  handlers.push_back(g_signal_connect(socket, "error", G_CALLBACK(&Connection::onErrorSignal), this));
  handlers.push_back(g_signal_connect(socket, "closed", G_CALLBACK(&Connection::onClosedSignal), this));
}

// The signals look the connection up by id: one that the server already let
// go of is ignored.
void WebSocketServer::Connection::onMessageSignal(SoupWebsocketConnection*, gint type, GBytes* bytes,
                                                  gpointer data) noexcept try {
  // Called from GLib's C code, through which no C++ exception may pass; the function's own catch
  // reports whatever is thrown here. The same holds for the other two signal handlers.
  auto* self = static_cast<Connection*>(data);
  gsize size = 0;
  const auto* raw = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  // Tells the budget of the input stream that a message of this size is complete. It comes before
  // the lookup, so it happens for messages that are then ignored as well.
  if (self->reads) messageArrived(self->reads, size);
  auto found = self->server->connections_.find(self->id);
  if (found == self->server->connections_.end()) return;
  // Holds the connection for the length of the call, since handling the frame can remove it from
  // the server's lists.
  std::shared_ptr<Connection> keep = found->second;
  // The bytes belong to the signal, so they are copied into a string. An empty message may have no
  // data pointer at all, which becomes empty text.
  self->server->onFrame(keep, type, std::string(raw ? raw : "", size));
} catch (...) {
  reportUncaughtError(std::current_exception());
}

void WebSocketServer::Connection::onErrorSignal(SoupWebsocketConnection*, GError* error, gpointer data) noexcept try {
  auto* self = static_cast<Connection*>(data);
  auto found = self->server->connections_.find(self->id);
  if (found == self->server->connections_.end()) return;
  std::shared_ptr<Connection> keep = found->second;
  self->server->onSocketError(keep, error ? error->message : "unknown error");
} catch (...) {
  reportUncaughtError(std::current_exception());
}

void WebSocketServer::Connection::onClosedSignal(SoupWebsocketConnection*, gpointer data) noexcept try {
  auto* self = static_cast<Connection*>(data);
  auto found = self->server->connections_.find(self->id);
  if (found == self->server->connections_.end()) return;
  // Essential here: onSocketClosed erases the map entry, which may be the last other owner, and
  // goes on using the connection afterwards.
  std::shared_ptr<Connection> keep = found->second;
  self->server->onSocketClosed(keep);
} catch (...) {
  reportUncaughtError(std::current_exception());
}

// Handlers are disconnected first, while the reference to the socket is still held. Then the
// references taken in handleWebSocket and the constructor are given back.
WebSocketServer::Connection::~Connection() {
  detach();
  if (acceptedAs) g_object_unref(acceptedAs);
  g_object_unref(socket);
}

// Cuts the connection off from its socket. A second call finds both lists empty and does nothing
// more, so the destructor can call it again after onSocketClosed.
void WebSocketServer::Connection::detach() {
  for (gulong handler : handlers) g_signal_handler_disconnect(socket, handler);
  // The empty list also serves as a mark: closeSocket takes it to mean that no closed signal will
  // be delivered any more.
  handlers.clear();
  admissionDeadline.cancel();
  // Whoever waits for the close is not kept waiting by a socket we let go.
  for (auto& waiter : closeWaiters) waiter.complete();
  closeWaiters.clear();
}

// ---- Set-up and frames -------------------------------------------------------

void WebSocketServer::onWebSocket(SoupServer*, SoupServerMessage* message, const char*,
                                  SoupWebsocketConnection* socket, void* self) noexcept try {
  // Receives an upgraded WebSocket from libsoup, tells the acceptor that the upgrade has happened,
  // and hands the socket on. Exceptions are reported here and do not travel back into libsoup.
  auto* server = static_cast<WebSocketServer*>(self);
  // The session's hello deadline takes over from the connection's request deadline.
  GSocketAddress* remote = libsoup().soup_server_message_get_remote_address(message);
  if (server->acceptor_) server->acceptor_->upgraded(remote);
  const char* host = libsoup().soup_server_message_get_remote_host(message);
  server->handleWebSocket(socket, host ? host : "unknown", remote);
} catch (...) {
  reportUncaughtError(std::current_exception());
}

void WebSocketServer::handleWebSocket(SoupWebsocketConnection* socket, std::string remoteAddress,
                                      GSocketAddress* acceptedAs) {
  // The counter makes ids unique even within one millisecond: two sockets at 1700000000000 become
  // conn_1700000000000_7 and conn_1700000000000_8.
  ++connectionCounter_;
  const std::string id = "conn_" + std::to_string(nowMilliseconds()) + "_" + std::to_string(connectionCounter_);
  // An interval of 0 turns off libsoup's own keepalive pings; broadcastPing sends pings as
  // protocol messages, which also measure the latency.
  libsoup().soup_websocket_connection_set_keepalive_interval(socket, 0);
  auto connection = std::make_shared<Connection>(this, socket, id, std::move(remoteAddress));
  // A reference of its own is taken, because the address is needed again at sign-in, long after
  // this call. The destructor releases it.
  if (acceptedAs) connection->acceptedAs = G_SOCKET_ADDRESS(g_object_ref(acceptedAs));
  // Until the sign-in a stranger's message is small; a larger one ends the
  // connection before it is read (sessionSignedIn raises the limit).
  limitIncomingMessages(*connection, std::min(options_.maxFrameBytesBeforeSignIn, options_.maxFrameBytes * 4));
  // Rises with each connection, so arrival order can be compared without relying on the order of
  // the map.
  connection->order = connectionCounter_;
  std::weak_ptr<Connection> weak = connection;
  // The timer holds the connection weakly; a shared pointer would form a cycle with the deadline
  // that the connection itself stores. If the hello was accepted after all, the callback does
  // nothing.
  connection->admissionDeadline = clock_->schedule(
      options_.helloDeadline,
      [this, weak] {
        auto c = weak.lock();
        if (!c || c->helloAccepted) return;
        AppLogger::debug("Client " + c->id + " sent no hello in time; closing");
        closeUnadmitted(c, "Hello required");
      },
      false);
  // From here on the signal handlers can find the connection. It stays in this map until its
  // socket has closed, even if its session is removed earlier.
  connections_[id] = std::move(connection);
}

// Sends the reason, removes the session and closes the socket, in that order: once a connection is
// marked as removed, writeFrame sends nothing more. For a connection still without a hello,
// removeClient finds no session and changes nothing.
void WebSocketServer::closeUnadmitted(const std::shared_ptr<Connection>& connection, const std::string& reason) {
  connection->admissionDeadline.cancel();
  send(*connection, SyncMessageV2::error(reason));
  removeClient(connection->id);
  // Spawned because closing waits for the socket's closed signal, and the callers, timers and
  // handleHello, cannot wait.
  scope_.spawn(closeSocket(connection, SOUP_WEBSOCKET_CLOSE_POLICY_VIOLATION, reason));
}

// Finds the connection that arrived first among those still without a hello. Sockets already
// closing are skipped, as they are giving up their place anyway. Null when there is none.
std::shared_ptr<WebSocketServer::Connection> WebSocketServer::oldestWaitingForHello() const {
  std::shared_ptr<Connection> oldest;
  for (const auto& [id, connection] : connections_) {
    if (connection->helloAccepted || !connection->socketOpen()) continue;
    if (!oldest || connection->order < oldest->order) oldest = connection;
  }
  return oldest;
}

// Sessions are appended at their hello, so the first match has waited longest since then. A
// session with a sign-in queued or being checked is passed over, and so does not lose its place
// during the throttle's wait.
std::shared_ptr<WebSocketServer::Connection> WebSocketServer::oldestWaitingForSignIn() const {
  for (const auto& connection : sessions_)
    if (!connection->signedIn && connection->signInsUnderWay == 0 && connection->socketOpen()) return connection;
  return nullptr;
}

// Lifts the restrictions that applied to a stranger: the sign-in deadline, the acceptor's
// bookkeeping for the address, and the small message limit.
void WebSocketServer::sessionSignedIn(Connection& connection) {
  connection.admissionDeadline.cancel();
  if (acceptor_ && connection.acceptedAs) acceptor_->signedIn(connection.acceptedAs);
  // Well above our own limit, so an oversized frame reaches us and is refused
  // with an error frame rather than ending the connection.
  limitIncomingMessages(connection, options_.maxFrameBytes * 4);
}

void WebSocketServer::limitIncomingMessages(Connection& connection, std::size_t maxBytes) {
  // libsoup refuses a frame from this size on; the budget bounds a message
  // sent in fragments, which libsoup would gather whole.
  libsoup().soup_websocket_connection_set_max_incoming_payload_size(connection.socket, maxBytes + 1);
  // There is no input stream to budget when the socket's stream is not a gathering one. The frame
  // limit above uses one more than maxBytes because that size itself is already refused: for 1000
  // it is 1001, so exactly 1000 passes.
  if (connection.reads) setMessageBudget(connection.reads, maxBytes);
}

// Checks a frame in steps, from size and kind to decoding and hello, and queues what remains.
// Except for a stranger's oversized message, each refusal is answered and leaves the connection
// open.
void WebSocketServer::onFrame(const std::shared_ptr<Connection>& connection, int dataType, const std::string& text) {
  if (connection->removed) return;  // a removed session's later frames are dropped
  if (!connection->signedIn && text.size() > options_.maxFrameBytesBeforeSignIn) {
    // A stranger's message gathered from fragments up to its budget ends the
    // connection as a frame that large would have, unread.
    AppLogger::debug("Client " + connection->id + " sent a message too large before its sign-in; closing");
    removeClient(connection->id);
    // Set by hand because removeClient only marks connections that have a session, and this one
    // may not have sent a hello yet. Otherwise further frames would be handled while the socket is
    // closing.
    connection->removed = true;
    scope_.spawn(closeSocket(connection, SOUP_WEBSOCKET_CLOSE_TOO_BIG, "Message too large"));
    return;
  }
  if (dataType != SOUP_WEBSOCKET_DATA_TEXT) {
    send(*connection, SyncMessageV2::error("Unsupported frame: only text frames are accepted"));
    return;
  }
  // Counted before the size limit below, so the text of a refused frame is included.
  bytesReceived_ += static_cast<std::int64_t>(utf16Length(text));
  // Compares bytes, unlike the counter above. libsoup lets up to four times this limit through
  // after the sign-in, so a somewhat larger frame still gets this answer.
  if (text.size() > options_.maxFrameBytes) {
    send(*connection, SyncMessageV2::error("Frame too large: " + std::to_string(text.size()) + " bytes (limit " +
                                           std::to_string(options_.maxFrameBytes) + ")"));
    return;
  }
  SyncMessageV2 message;
  try {
    message = SyncMessageV2::decode(text);
  } catch (const std::exception& e) {
    // A signed-in terminal waits for its command's result: it gets it, failed.
    const std::optional<std::string> commandId = connection->signedIn ? readableCommandId(text) : std::nullopt;
    // The text did not decode as a message, but its command id may still be readable. With the id
    // the client can settle that command; without it a general error is all that can be sent.
    if (commandId) send(*connection, SyncMessageV2::commandResultMessage(CommandResult::error(*commandId, e.what())));
    else send(*connection, SyncMessageV2::error(e.what()));
    return;
  }
  // A hello is handled at once and not queued, because the queue is only open to connections whose
  // hello has been accepted.
  if (message.type == SyncMessageV2Type::hello) {
    try {
      handleHello(connection, message);
    } catch (const std::exception& e) {
      // A field of the wrong kind is answered here. The connection stays unadmitted and may send a
      // proper hello until its deadline.
      send(*connection, SyncMessageV2::error(e.what()));
    }
    return;
  }
  if (!connection->helloAccepted) {
    send(*connection, SyncMessageV2::error("Hello required"));
    return;
  }
  connection->lastActivity = clock_->now();
  // Counted on arrival and not when handling starts, so a sign-in waiting behind other messages
  // already protects the session in oldestWaitingForSignIn. SignInEnds in drain takes it back.
  if (message.type == SyncMessageV2Type::authRequest) ++connection->signInsUnderWay;
  connection->queue.push_back(std::move(message));
  processQueue(connection);
}

// Ends the session only. The map entry remains until the closed signal, so onSocketClosed still
// finds the connection and completes those waiting for the close.
void WebSocketServer::onSocketError(const std::shared_ptr<Connection>& connection, const std::string& error) {
  const char* reason = libsoup().soup_websocket_connection_get_close_data(connection->socket);
  AppLogger::debug("Client " + connection->id + " disconnected (onError) " + error + " closeCode=" +
                   std::to_string(libsoup().soup_websocket_connection_get_close_code(connection->socket)) +
                   " closeReason=" + (reason ? reason : "null"));
  removeClient(connection->id);
}

void WebSocketServer::onSocketClosed(const std::shared_ptr<Connection>& connection) {
  const char* reason = libsoup().soup_websocket_connection_get_close_data(connection->socket);
  AppLogger::debug("Client " + connection->id + " disconnected (onDone) closeCode=" +
                   std::to_string(libsoup().soup_websocket_connection_get_close_code(connection->socket)) +
                   " closeReason=" + (reason ? reason : "null"));
  // The socket is let go of first: a removal callback that throws leaves no
  // connection behind.
  connection->detach();
  connections_.erase(connection->id);
  // Finds nothing if the session was already removed, for example after an error or a timeout, so
  // the removal callback does not run a second time.
  removeClient(connection->id);
}

// ---- Hello -------------------------------------------------------------------

void WebSocketServer::handleHello(const std::shared_ptr<Connection>& connection, const SyncMessageV2& hello) {
  // A repeated hello is ignored without an answer; name, device and protocol version stay as first
  // agreed.
  if (connection->helloAccepted) return;
  const Json payload = hello.payload.value_or(Json::object());
  // All fields are read before anything changes, so one that throws leaves neither a half-admitted
  // connection nor an evicted session behind.
  const std::optional<std::string> deviceId = optionalText(payload, "deviceId");
  const std::optional<std::string> clientName = optionalText(payload, "clientName");
  const std::optional<std::string> locale = optionalText(payload, "locale");

  // When full, a session that has not signed in is closed to make room. With a limit of 8, closing
  // it leaves 7 and the newcomer becomes the eighth. If all others are signed in or signing in,
  // the newcomer is refused.
  if (sessions_.size() >= options_.maxSessions) {
    // A session that has not signed in holds its place only until someone needs it.
    std::shared_ptr<Connection> waiting = oldestWaitingForSignIn();
    if (!waiting) {
      send(*connection,
           SyncMessageV2::error("Server full: max " + std::to_string(options_.maxSessions) + " clients reached"));
      scope_.spawn(closeSocket(connection, SOUP_WEBSOCKET_CLOSE_NORMAL, "Server full"));
      return;
    }
    AppLogger::debug("Client " + waiting->id + " has not signed in; its place goes to " + connection->id);
    closeUnadmitted(waiting, "Authentication required");
  }

  Connection& c = *connection;
  // Must be set before the sign-in deadline replaces the hello one: a hello timer that still fires
  // sees it and leaves the connection alone.
  c.helloAccepted = true;
  std::weak_ptr<Connection> weak = connection;
  // The second deadline of the admission. sessionSignedIn cancels it, and the callback checks
  // again for a session that was removed or has signed in by then.
  c.admissionDeadline = clock_->schedule(
      options_.signInDeadline,
      [this, weak] {
        auto late = weak.lock();
        if (!late || late->removed || late->signedIn) return;
        AppLogger::debug("Client " + late->id + " did not sign in in time; closing");
        closeUnadmitted(late, "Authentication required");
      },
      false);
  sessions_.push_back(connection);
  c.lastActivity = c.connectedAt = clock_->now();
  c.signedIn = false;
  // Kept for handleCommand, which refuses protected changes from clients below version 3.
  c.protocolVersion = hello.protocolVersion;

  std::optional<std::string> remembered;
  if (deviceId) {
    c.deviceId = deviceId;
    auto found = deviceNameMemory_.find(*deviceId);
    if (found != deviceNameMemory_.end()) remembered = found->second;
  }
  // Collects the names that are taken. A session of the same device is left out, so a terminal
  // that reconnects before its old session is gone can keep its name.
  std::set<std::string> used;
  for (const auto& other : sessions_) {
    if (other == connection || other->deviceId == deviceId) continue;
    used.insert(other->deviceName);
  }
  // A non-empty name from the client wins over the one remembered for its device; with neither,
  // the choice is left to pickUnused.
  const std::optional<std::string> wanted = clientName && !clientName->empty() ? clientName : remembered;
  c.deviceName = DeviceNames::pickUnused(AppLanguage::fromSetting(locale), used, wanted);
  // Remembers the name actually chosen. The entry outlives the session, so the device is offered
  // the same name when it returns.
  if (deviceId) deviceNameMemory_[*deviceId] = c.deviceName;

  emitClients();
  if (onConnected_) onConnected_(c.id);
  // Carries the chosen name back, since it can differ from the one the client asked for.
  send(c, SyncMessageV2::helloAck(c.deviceName, c.id));
  AppLogger::debug("Server sent helloAck to " + c.id);
}

// ---- Queue and dispatch --------------------------------------------------------

void WebSocketServer::processQueue(const std::shared_ptr<Connection>& connection) {
  // At most one drain runs per connection, so its messages are handled one after another in the
  // order they came. A running drain also picks up what is added while it is suspended.
  if (connection->draining) return;
  // Set before the spawn, so a frame arriving before the coroutine gets going does not start a
  // second one.
  connection->draining = true;
  scope_.spawn(drain(connection));
}

Task<void> WebSocketServer::drain(std::shared_ptr<Connection> connection) {
  // Clears the flag on every way out, including cancellation; otherwise the session's queue would
  // never be drained again.
  struct EndDraining {
    Connection& c;
    ~EndDraining() { c.draining = false; }
  } end{*connection};
  while (!connection->queue.empty()) {
    // Taken out of the queue before it is handled, because removeClient may clear the queue while
    // the handler is suspended.
    SyncMessageV2 message = std::move(connection->queue.front());
    connection->queue.pop_front();
    // The session may have been removed by the previous message, a disconnect for instance. What
    // is still queued is dropped unanswered.
    if (!isOpen(*connection)) {
      connection->queue.clear();
      co_return;
    }
    connection->lastActivity = clock_->now();
    const std::string type(nameOf(message.type));
    // Ends the count that onFrame began, whatever the outcome of the sign-in. The kind is recorded
    // here because the message is moved away in the next step.
    struct SignInEnds {
      Connection& c;
      bool signingIn;
      ~SignInEnds() {
        if (signingIn) --c.signInsUnderWay;
      }
    } signInEnds{*connection, message.type == SyncMessageV2Type::authRequest};
    try {
      auto handling = handleMessage(std::move(message), connection);
      co_await std::move(handling);
    } catch (const OperationCancelled&) {
      // Cancellation must end the loop; the catch below would log it and carry on with the next
      // message.
      throw;
    } catch (...) {
      // A malformed request (a field of the wrong kind) gets no answer; it is
      // logged and the session's next messages are still handled.
      AppLogger::debug("Error handling " + type + " from " + connection->id + ": " +
                       errorText(std::current_exception()));
    }
  }
}

Task<void> WebSocketServer::handleMessage(SyncMessageV2 message, std::shared_ptr<Connection> connection) {
  using T = SyncMessageV2Type;
  const T type = message.type;
  // Only these four kinds are allowed before the sign-in; everything else is answered with an
  // error and the session stays open. The check is made when the message is handled, so a command
  // queued right behind a successful sign-in passes.
  if (type != T::authRequest && type != T::ping && type != T::pong && type != T::disconnect &&
      !connection->signedIn) {
    send(*connection, SyncMessageV2::error("Authentication required"));
    co_return;
  }
  switch (type) {
    case T::authRequest: {
      auto handling = handleAuthRequest(std::move(message), connection);
      co_await std::move(handling);
      break;
    }
    case T::snapshotRequest:
      // Returns as soon as the transfer has been started or an acknowledgement noted, so the
      // session's next messages are not held up by the pages.
      handleSnapshotRequest(message, connection);
      break;
    case T::deltaRequest: {
      auto handling = handleDeltaRequest(std::move(message), connection);
      co_await std::move(handling);
      break;
    }
    case T::command: {
      auto handling = handleCommand(std::move(message), connection);
      co_await std::move(handling);
      break;
    }
    case T::ping:
      send(*connection, SyncMessageV2::pong());
      break;
    case T::pong:
      handlePong(*connection);
      break;
    case T::watchQueryRequest: {
      auto handling = handleWatchQueryRequest(std::move(message), connection);
      co_await std::move(handling);
      break;
    }
    case T::unwatchQueryRequest:
      handleUnwatchQueryRequest(message, *connection);
      break;
    case T::disconnect: {
      // Removed before the close is awaited, so the session stops receiving broadcasts at once and
      // drain finds nothing more to do.
      removeClient(connection->id);
      auto closing = closeSocket(connection, SOUP_WEBSOCKET_CLOSE_NORMAL, "Client disconnected");
      co_await std::move(closing);
      break;
    }
    // Kinds that a client has no reason to send are ignored without an answer.
    default:
      break;
  }
}

// Registers a live query for the session. Malformed fields throw out of this function and are only
// logged by drain; once the id and type are known, failures are sent back with the query's id.
Task<void> WebSocketServer::handleWatchQueryRequest(SyncMessageV2 message, std::shared_ptr<Connection> connection) {
  if (!message.payload) co_return;
  // The reference stays valid across the await, because the message is a parameter and lives in
  // the coroutine's frame.
  const Json& payload = *message.payload;
  auto text = [&](const char* key) -> std::optional<std::string> {
    auto found = payload.find(key);
    if (found == payload.end() || found->is_null()) return std::nullopt;
    return found->get<std::string>();  // another kind fails the message
  };
  const std::optional<std::string> queryId = text("queryId");
  const std::optional<std::string> queryType = text("queryType");
  if (!queryId || !queryType) {
    if (isOpen(*connection)) send(*connection, SyncMessageV2::error("Missing queryId or queryType"));
    co_return;
  }
  // Missing or null parameters become an empty object, so the query service is never given a null.
  Json params = Json::object();
  if (auto found = payload.find("params"); found != payload.end() && !found->is_null()) {
    if (!found->is_object()) throw std::invalid_argument("\"params\" is not an object");
    params = *found;
  }
  try {
    // Thrown inside the try on purpose, so that the client gets it as an error for this query and
    // does not wait in vain.
    if (!queryService_) throw StateError("Live queries are not available");
    // The payroll right is passed as it stands now; a later change of role reaches the service
    // through rejudgeLiveQueries.
    auto watching = queryService_->handleWatchRequest(connection->id, std::move(params), *queryId, *queryType,
                                                      maySeePayroll(connection->principal));
    co_await std::move(watching);
  } catch (const OperationCancelled&) {
    throw;
  } catch (...) {
    // The session may have gone during the await, in which case there is nobody left to tell.
    if (isOpen(*connection))
      send(*connection, SyncMessageV2::error("Query error: " + commandErrorText(std::current_exception()), *queryId));
  }
}

// Stops a live query without an answer. A missing id is ignored, while one that is not text throws
// and is logged by drain.
void WebSocketServer::handleUnwatchQueryRequest(const SyncMessageV2& message, const Connection& connection) {
  if (!message.payload) return;
  auto found = message.payload->find("queryId");
  if (found == message.payload->end() || found->is_null()) return;
  const std::string queryId = found->get<std::string>();
  if (queryService_) queryService_->handleUnwatchRequest(connection.id, queryId);
}

// ---- Ping, pong, cleanup ---------------------------------------------------------

void WebSocketServer::handlePong(Connection& connection) {
  // Without an open ping there is nothing to measure. Since the time is cleared below, a second
  // pong for the same ping ends here too.
  if (!connection.pingSentAt) return;
  const auto elapsed = clock_->now() - *connection.pingSentAt;
  connection.pingSentAt.reset();
  // Whole milliseconds, rounded down: 2500 microseconds give 2.
  connection.latencyMs = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() / 1000;
  emitClients();
}

// Sends a ping to each session and removes those whose socket no longer takes it. A pong still
// outstanding from the round before is measured from the new time.
void WebSocketServer::broadcastPing() {
  const Clock::TimePoint now = clock_->now();
  std::vector<std::string> failed;
  for (const auto& connection : std::vector<std::shared_ptr<Connection>>(sessions_)) {
    connection->pingSentAt = now;
    if (!send(*connection, SyncMessageV2::ping())) {
      AppLogger::debug("Error sending ping to " + connection->id + ": socket not open");
      failed.push_back(connection->id);
    }
  }
  // Removed after the loop, so the callbacks that a removal triggers do not run between the pings.
  for (const auto& id : failed) removeClient(id);
}

void WebSocketServer::cleanupInactive() {
  const Clock::TimePoint now = clock_->now();
  std::vector<std::shared_ptr<Connection>> idle;
  for (const auto& connection : sessions_) {
    // Cut to full minutes, so a session idle for 5 minutes 59 seconds counts as 5 and stays; from
    // 6 minutes on it is removed. Any queued message renews lastActivity, a pong included.
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(now - connection->lastActivity).count();
    if (minutes > 5) idle.push_back(connection);
  }
  if (idle.empty()) return;
  // Sessions are collected first and removed here, because removeClient erases from the very list
  // that the loop above walks through.
  for (const auto& connection : idle) removeClient(connection->id);
  // The list is moved into the task, whose shared pointers keep the connections alive until their
  // sockets have closed.
  scope_.spawn(closeAll(std::move(idle), "Error closing inactive client "));
}

// Closes the sockets one after another, each waiting for its closed signal. A failure is logged
// with the connection's id and does not keep the rest from being closed.
Task<void> WebSocketServer::closeAll(std::vector<std::shared_ptr<Connection>> connections, std::string logPrefix) {
  for (const auto& connection : connections) {
    try {
      auto closing = closeSocket(connection, SOUP_WEBSOCKET_CLOSE_NORMAL, "Inactive");
      co_await std::move(closing);
    } catch (const OperationCancelled&) {
      throw;
    } catch (...) {
      logBestEffortFailure(logPrefix + connection->id);
    }
  }
}

// ---- Removal and the client list -------------------------------------------------

bool WebSocketServer::isOpen(const Connection& connection) const {
  // Speaks of the session, not the socket: true from the accepted hello until removeClient, even
  // if the socket has begun to close in between.
  return connection.helloAccepted && !connection.removed;
}

std::size_t WebSocketServer::pendingConnections() const {
  // Counts the sockets that are open but have not had their hello accepted; those already closing
  // no longer count.
  return static_cast<std::size_t>(std::count_if(connections_.begin(), connections_.end(), [](const auto& entry) {
    return !entry.second->helloAccepted && entry.second->socketOpen();
  }));
}

// Searches the sessions only, so a connection still waiting for its hello is not found even though
// connections_ holds it.
std::shared_ptr<WebSocketServer::Connection> WebSocketServer::openSession(const std::string& connectionId) const {
  for (const auto& connection : sessions_)
    if (connection->id == connectionId) return connection;
  return nullptr;
}

// Ends a session but not its socket. Several paths may call it for the same id, on error, close,
// ping or timeout; only the first finds the session, so the callbacks run once.
void WebSocketServer::removeClient(const std::string& connectionId) {
  auto position = std::find_if(sessions_.begin(), sessions_.end(),
                               [&](const auto& connection) { return connection->id == connectionId; });
  if (position == sessions_.end()) return;
  // A pointer of its own is needed, because the erase below makes the position invalid while the
  // connection is still being cleared.
  std::shared_ptr<Connection> connection = *position;
  if (queryService_) queryService_->handleClientDisconnect(connectionId);
  sessions_.erase(position);
  // Work that is suspended for this session checks this flag through isOpen when it resumes, and
  // stops.
  connection->removed = true;
  connection->queue.clear();
  if (connection->snapshot) {
    // Wakes a transfer that is waiting for an acknowledgement or the socket, so it ends now and
    // not at its deadline.
    connection->snapshot->ended = true;
    connection->snapshot->wake();
  }
  connection->pingSentAt.reset();
  connection->principal.reset();
  connection->signedIn = false;
  emitClients();
  // Called last: if the callback throws, the session has already been fully taken down.
  if (onDisconnected_) onDisconnected_(connectionId);
}

void WebSocketServer::emitClients() {
  // Sessions may still be removed after the stream of client lists was closed; nothing is added to
  // it then.
  if (clients_.isClosed()) return;
  clients_.add(currentClients());
}

// ---- Sending and closing -----------------------------------------------------------

bool WebSocketServer::writeFrame(Connection& connection, const std::string& text) {
  if (connection.removed || !connection.socketOpen()) return false;
  libsoup().soup_websocket_connection_send_text(connection.socket, text.c_str());
  return true;
}

bool WebSocketServer::sendText(Connection& connection, const std::string& text) {
  // The same check as in writeFrame, made earlier so that text which cannot be sent is not added
  // to bytesSent_.
  if (connection.removed || !connection.socketOpen()) return false;
  bytesSent_ += static_cast<std::int64_t>(utf16Length(text));
  return writeFrame(connection, text);
}

// Starts the closing handshake if needed and waits until the socket has closed. The shared pointer
// in the coroutine's frame keeps the connection alive for that time.
Task<void> WebSocketServer::closeSocket(std::shared_ptr<Connection> connection, unsigned short code,
                                        std::string reason) {
  // A closed or detached socket sends no further closed signal, so waiting for one would never
  // end.
  if (connection->socketClosed() || connection->handlers.empty()) co_return;
  Completer<void> closed;
  // Registered before the close is started, so a closed signal that comes at once still completes
  // it. detach completes all the waiters together.
  connection->closeWaiters.push_back(closed);
  // Only an open socket is told to close. A second caller during the handshake just waits along
  // with the first, and its code and reason are not used.
  if (libsoup().soup_websocket_connection_get_state(connection->socket) == SOUP_WEBSOCKET_STATE_OPEN)
    libsoup().soup_websocket_connection_close(connection->socket, code, reason.c_str());
  co_await closed.task();
}

// Tells the client, closes its socket and waits for that. The session stays listed until the
// closed signal arrives, unlike in cleanupInactive, which removes first.
Task<void> WebSocketServer::disconnectClient(std::string connectionId) {
  std::shared_ptr<Connection> connection = openSession(connectionId);
  if (!connection) co_return;
  send(*connection, SyncMessageV2::disconnect());
  try {
    auto closing = closeSocket(connection, SOUP_WEBSOCKET_CLOSE_NORMAL, "Disconnected by the server");
    co_await std::move(closing);
  } catch (const OperationCancelled&) {
    throw;
  } catch (...) {
    logBestEffortFailure("Error disconnecting client " + connectionId);
  }
  // Usually onSocketClosed has already removed the session and this finds nothing; it matters when
  // the close failed with an exception.
  removeClient(connectionId);
}

}  // namespace tarvex
