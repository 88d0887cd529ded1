// SPDX-License-Identifier: MIT
#include "network/client/pinned_web_socket.h"

#include <stop_token>

#include "core/async/cancellation.h"
#include "core/async/spawn.h"
#include "core/errors/timeout_error.h"
#include "network/client/call_cancellable.h"
#include "network/client/tcp_no_delay.h"
#include "network/sync/soup_debug_messages.h"
#include "network/sync/soup_library.h"
#include "network/sync/websocket_message_signal.h"

namespace tarvex {
namespace {

// Opens a pinned WebSocket and turns its signals into events for one set of handlers. open() waits
// on a shared Opening that the connect callback fills, works out why a failed attempt ended, and
// hands connection and session to a PinnedWebSocket. Message, error and closed signals then go
// through dispatch(), which calls the handlers or, before setHandlers(), queues the event. close()
// waits for the closed signal, whereas the destructor leaves an unfinished closing handshake to
// run on its own.
struct Opening {
  Completer<void> done;
  SoupWebsocketConnection* connection = nullptr;
  bool cancelled = false;
  std::string error;
};

// The callbacks run inside libsoup's C frames: nothing may unwind through
// them, so what escapes goes to the uncaught-error handler.
void onConnected(GObject* source, GAsyncResult* result, gpointer data) noexcept try {
  // Frees the callback's share on return; the Opening itself lasts as long as the waiting
  // coroutine or this callback needs it.
  std::unique_ptr<std::shared_ptr<Opening>> holder(static_cast<std::shared_ptr<Opening>*>(data));
  Opening& opening = **holder;
  GError* error = nullptr;
  opening.connection =
      libsoup().soup_session_websocket_connect_finish(reinterpret_cast<SoupSession*>(source), result, &error);
  if (error) {
    // Noted now, because the GError is freed below and open() needs to know the kind of failure as
    // well as its text.
    opening.cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    opening.error = error->message;
  }
  g_clear_error(&error);
  opening.done.complete();
} catch (...) {
  reportUncaughtError(std::current_exception());
}

// Drops the reference the destructor left behind. GObject holds its own during the emission, so
// the socket is not freed under its own signal.
void unrefWhenClosed(SoupWebsocketConnection* socket, gpointer) noexcept { g_object_unref(socket); }

struct SocketUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

}  // namespace

Task<std::shared_ptr<PinnedWebSocket>> PinnedWebSocket::open(std::string url, std::string pin,
                                                             std::shared_ptr<Clock> clock, Options options,
                                                             GCancellable* outer) {
  const std::string server = serverLabelOf(url);
  std::unique_ptr<SoupSession, SocketUnref> session(newPinnedSession());
  SoupMessage* rawMessage = libsoup().soup_message_new("GET", url.c_str());
  if (!rawMessage) throw std::invalid_argument("Invalid WebSocket address: " + url);
  std::unique_ptr<SoupMessage, SocketUnref> message(rawMessage);

  auto opening = std::make_shared<Opening>();
  CertificatePinCheck pinCheck(message.get(), pin);
  sendWithoutDelay(message.get());
  dropUnwantedSoupDebugMessages();

  CallCancellable cancellable(outer, *clock, options.connectTimeout);
  cancellable.cancelOnStop(co_await currentStopToken());

  libsoup().soup_session_websocket_connect_async(session.get(), message.get(), nullptr, nullptr, G_PRIORITY_DEFAULT,
                                                 cancellable.get(), &onConnected,
                                                 new std::shared_ptr<Opening>(opening));
  co_await opening->done.task();
  // The limit covers the connection attempt only, so it ends as soon as the attempt does, whatever
  // the outcome.
  cancellable.endDeadline();

  if (!opening->connection) {
    // A refused certificate comes first: otherwise it would surface as a general TLS error.
    pinCheck.throwIfRefused(server);
    // The cancellable has three triggers, and only the clock sets timedOut(); a stop request or
    // the outer cancellable ends as OperationCancelled.
    if (opening->cancelled && cancellable.timedOut())
      throw TimeoutError("WebSocket connection to " + server + " timed out after " +
                         std::to_string(options.connectTimeout.count()) + " ms");
    if (opening->cancelled) throw OperationCancelled();
    throw std::runtime_error(opening->error.empty() ? "WebSocket connection failed" : opening->error);
  }

  // The socket object takes over both references and connects its signals at once, so that
  // messages arriving before setHandlers() are queued.
  std::shared_ptr<PinnedWebSocket> socket(new PinnedWebSocket(opening->connection, session.release()));
  // The handshake's certificate once more: it is the pinned one or the socket goes unused.
  pinCheck.verifyPeer(server);
  // 0 lifts libsoup's size limit on incoming messages.
  libsoup().soup_websocket_connection_set_max_incoming_payload_size(opening->connection, 0);  // snapshots can be large
  // libsoup counts this interval in seconds and pings the server each time it passes; 0 turns the
  // pings off.
  libsoup().soup_websocket_connection_set_keepalive_interval(opening->connection,
                                                             static_cast<guint>(options.keepaliveInterval.count()));
  co_return socket;
}

PinnedWebSocket::PinnedWebSocket(SoupWebsocketConnection* socket, SoupSession* session)
    : socket_(socket), session_(session) {
  signalHandlers_.push_back(connectWebSocketMessage(socket_, &PinnedWebSocket::onMessageSignal, this));
  signalHandlers_.push_back(g_signal_connect(socket_, "error", G_CALLBACK(&PinnedWebSocket::onErrorSignal), this));
  signalHandlers_.push_back(g_signal_connect(socket_, "closed", G_CALLBACK(&PinnedWebSocket::onClosedSignal), this));
}

PinnedWebSocket::~PinnedWebSocket() {
  // The handlers carry a bare pointer to this object, and the connection may outlive it while it
  // closes.
  for (unsigned long handler : signalHandlers_) g_signal_handler_disconnect(socket_, handler);
  g_object_unref(session_);
  const SoupWebsocketState state = libsoup().soup_websocket_connection_get_state(socket_);
  // A closed socket gives no further closed signal, so waiting for one would keep the reference
  // forever.
  if (state == SOUP_WEBSOCKET_STATE_CLOSED) {
    g_object_unref(socket_);
    return;
  }
  // The closing handshake goes on without us; its end drops the last reference.
  if (state == SOUP_WEBSOCKET_STATE_OPEN)
    libsoup().soup_websocket_connection_close(socket_, SOUP_WEBSOCKET_CLOSE_NORMAL, nullptr);
  g_signal_connect(socket_, "closed", G_CALLBACK(&unrefWhenClosed), nullptr);
}

void PinnedWebSocket::setHandlers(Handlers handlers) {
  handlers_ = std::move(handlers);
  // Replays the waiting events oldest first, so the handlers see them in the order they arrived.
  while (!early_.empty() && handlers_) {
    Event event = std::move(early_.front());
    early_.pop_front();
    dispatch(std::move(event));
  }
}

void PinnedWebSocket::dispatch(Event event) {
  if (!handlers_) {
    early_.push_back(std::move(event));
    return;
  }
  // A handler may let go of this object: it runs from copies, and nothing
  // of this object is touched after it.
  switch (event.kind) {
    case Event::frame: {
      auto handler = handlers_->onFrame;
      // Once handlers are set, an event whose own handler is empty is dropped, not queued.
      if (handler) handler(event.text);
      break;
    }
    case Event::error: {
      auto handler = handlers_->onError;
      if (handler) handler(event.text);
      break;
    }
    case Event::closed: {
      auto handler = handlers_->onClosed;
      if (handler) handler();
      break;
    }
  }
}

void PinnedWebSocket::onMessageSignal(SoupWebsocketConnection*, int, GBytes* bytes, void* data) noexcept try {
  gsize size = 0;
  const auto* raw = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  // An empty message may come with a null pointer, which std::string must not be given. Passing
  // the size keeps any zero bytes inside the text.
  static_cast<PinnedWebSocket*>(data)->dispatch({Event::frame, std::string(raw ? raw : "", size)});
} catch (...) {
  reportUncaughtError(std::current_exception());
}

void PinnedWebSocket::onErrorSignal(SoupWebsocketConnection*, GError* error, void* data) noexcept try {
  static_cast<PinnedWebSocket*>(data)->dispatch({Event::error, error ? error->message : "unknown error"});
} catch (...) {
  reportUncaughtError(std::current_exception());
}

void PinnedWebSocket::onClosedSignal(SoupWebsocketConnection*, void* data) noexcept try {
  auto* self = static_cast<PinnedWebSocket*>(data);
  self->closed_ = true;
  // The list is emptied before the waiters are completed, so each one completes once. The closed
  // event goes last, since its handler may let go of this object.
  for (auto& waiter : std::exchange(self->closeWaiters_, {})) waiter.complete();
  self->dispatch({Event::closed, {}});
} catch (...) {
  reportUncaughtError(std::current_exception());
}

bool PinnedWebSocket::isOpen() const {
  return libsoup().soup_websocket_connection_get_state(socket_) == SOUP_WEBSOCKET_STATE_OPEN;
}

bool PinnedWebSocket::sendText(const std::string& text) {
  // Text for a socket that is not open is dropped, not kept for later. True means that libsoup
  // took the text, not that the server received it.
  if (!isOpen()) return false;
  libsoup().soup_websocket_connection_send_text(socket_, text.c_str());
  return true;
}

void PinnedWebSocket::startClose(unsigned short code, const std::string& reason) {
  // Does nothing when a close is already under way, so the first code and reason stand.
  if (isOpen()) libsoup().soup_websocket_connection_close(socket_, code, reason.empty() ? nullptr : reason.c_str());
}

Task<void> PinnedWebSocket::close(unsigned short code, std::string reason) {
  // After the close no further signal would come, and the wait below would never end.
  if (closed_ || libsoup().soup_websocket_connection_get_state(socket_) == SOUP_WEBSOCKET_STATE_CLOSED) co_return;
  Completer<void> done;
  // Registered before the close starts, so that the closed signal finds this waiter however soon
  // it comes. If the socket is already closing, startClose() does nothing and this waits for that
  // close to finish.
  closeWaiters_.push_back(done);
  startClose(code, reason);
  co_await done.task();
}

int PinnedWebSocket::closeCode() const { return libsoup().soup_websocket_connection_get_close_code(socket_); }

std::string PinnedWebSocket::closeReason() const {
  const char* reason = libsoup().soup_websocket_connection_get_close_data(socket_);
  // libsoup gives null when there is no reason; callers get an empty string.
  return reason ? reason : "";
}

}  // namespace tarvex
