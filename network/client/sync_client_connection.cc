// SPDX-License-Identifier: MIT
#include "network/client/sync_client_connection.h"

#include <gio/gio.h>
#include <libsoup/soup.h>

#include <algorithm>
#include <stdexcept>

#include "core/async/cancellation.h"
#include "core/async/completion.h"
#include "core/errors/state_error.h"
#include "core/errors/timeout_error.h"
#include "core/l10n/app_exception.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/best_effort.h"
#include "core/utils/app_logger.h"
#include "network/client/pinned_web_socket.h"
#include "network/client/server_port_check.h"

namespace tarvex {
namespace {

// Keeps one WebSocket session with the sync server alive: it checks the port, opens the pinned
// socket, exchanges hello and helloAck, then pings, and reconnects with growing delays after a
// break. Socket callbacks, timers and sends all meet in channel_, the current socket; a callback
// from any other socket is ignored. While an attempt runs, its own failure path decides the next
// state, otherwise handleError and handleDisconnect do. stop_ blocks automatic retries until
// connect() starts a new attempt, and disposed_ blocks them for good. Decoded messages and state
// changes go out through two streams.
constexpr const char* kNotConnected = "Not connected to server";

std::string printed(SyncMessageV2Type type) { return "SyncMessageV2Type." + std::string(nameOf(type)); }

// Gives none for a missing payload, a payload that is not an object or a name that is not text, so
// a malformed helloAck clears the name instead of throwing.
std::optional<std::string> assignedNameOf(const SyncMessageV2& message) {
  if (!message.payload || !message.payload->is_object()) return std::nullopt;
  auto found = message.payload->find("assignedName");
  if (found == message.payload->end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

std::shared_ptr<GCancellable> newCancellable() {
  return std::shared_ptr<GCancellable>(g_cancellable_new(), [](GCancellable* c) { g_object_unref(c); });
}

}  // namespace

// The outcome of one hello exchange. The attempt awaits it while the socket's handlers and the
// deadline hold it too, so it can be settled even after the client is gone.
struct SyncClient::Handshake {
  Completer<void> done;
  bool pending() const { return !done.isCompleted(); }
  void fail(const std::string& message) const { done.fail(std::make_exception_ptr(std::runtime_error(message))); }
};

// Microseconds are cut to milliseconds: 1700000000123456 gives "client_1700000000123".
std::string SyncClient::newClientId(const Clock& clock) {
  return "client_" + std::to_string(clock.nowMicroseconds() / 1000);
}

// Doubles from 2 s up to a ceiling of 60 s: attempt 1 gives 2 s, attempt 2 gives 4 s, attempt 5
// gives 32 s, and attempt 6 would give 64 s and is cut to 60 s. The clamp keeps the shift between
// 0 and 10, so a high attempt count cannot overflow and a count of 0 still gives 2 s.
Clock::Duration SyncClient::reconnectDelay(int attempt) {
  const int exponent = std::clamp(attempt - 1, 0, 10);
  const Clock::Duration delay = std::chrono::seconds(2) * (1 << exponent);
  return std::min<Clock::Duration>(delay, std::chrono::seconds(60));
}

// The client has to be owned by a shared_ptr, because attempts call shared_from_this() and timers
// and handlers call weak_from_this(). A null clock becomes the system clock before it is needed
// for a generated client id.
std::shared_ptr<SyncClient> SyncClient::create(SyncClientConfig config, std::shared_ptr<Clock> clock) {
  if (!clock) clock = systemClock();
  SyncServerAddress address = SyncServerAddress::parse(config.serverUrl);
  if (config.clientId.empty()) config.clientId = newClientId(*clock);
  return std::shared_ptr<SyncClient>(new SyncClient(std::move(config), std::move(address), std::move(clock)));
}

SyncClient::SyncClient(SyncClientConfig config, SyncServerAddress address, std::shared_ptr<Clock> clock)
    : config_(std::move(config)), address_(std::move(address)), clock_(std::move(clock)) {}

SyncClient::~SyncClient() {
  disposed_ = true;
  cancelTimers();
  if (attemptCancellable_) g_cancellable_cancel(attemptCancellable_.get());
  channel_.reset();
  states_.close();
  messages_.close();
}

// ---- Connecting ------------------------------------------------------------------

Task<void> SyncClient::connect() {
  // A call made while an attempt runs or a connection stands returns at once; it does not wait for
  // that attempt's result.
  if (disposed_ || attemptUnderWay() || state_ == SyncClientState::connecting || state_ == SyncClientState::connected)
    co_return;
  auto attempting = attempt();
  co_await std::move(attempting);
}

Task<void> SyncClient::attempt() {
  const std::shared_ptr<SyncClient> self = shared_from_this();  // an attempt keeps its client
  // An explicit connect() after disconnect(), or after the server's disconnect message, allows
  // reconnection again.
  stop_ = false;
  const std::shared_ptr<GCancellable> cancellable = newCancellable();
  attemptCancellable_ = cancellable;
  // A broken socket still held would take its late close for this attempt's.
  if (std::shared_ptr<PinnedWebSocket> old = channel_) {
    // Dropped before it is closed, so that a callback caused by the close no longer matches
    // channel_ and is ignored.
    dropChannel();
    old->startClose(SOUP_WEBSOCKET_CLOSE_NORMAL, "");
  }
  setState(SyncClientState::connecting);
  auto handshake = std::make_shared<Handshake>();
  // Marks the end of the attempt on each exit, exceptions included. It is declared after self and
  // therefore destroyed before it, so the client reference is still valid here. The comparison
  // leaves the cancellable of a later attempt alone.
  struct EndAttempt {
    SyncClient& client;
    std::shared_ptr<GCancellable> cancellable;
    ~EndAttempt() {
      if (client.attemptCancellable_ == cancellable) client.attemptCancellable_.reset();
    }
  } endAttempt{*this, cancellable};

  // A failed attempt leaves the error state and, once ever connected, the next try.
  auto failed = [this] {
    // disconnect() sets stop_ and then cancels the attempt; the failure this causes must not
    // replace its state or start a retry.
    if (stop_) return;
    if (!reconnectPending_) setState(SyncClientState::error);
    if (everConnected_) scheduleReconnect();
  };

  try {
    // Runs in its own try block because no socket exists yet, so a failure here has nothing to
    // close.
    auto checking = checkServerPort(address_.host, address_.port, clock_, kPreCheckTimeout, cancellable.get());
    co_await std::move(checking);
  } catch (...) {
    failed();
    throw;
  }

  std::shared_ptr<PinnedWebSocket> channel;
  std::exception_ptr failure;
  try {
    auto opening = PinnedWebSocket::open(address_.secureWebSocketUrl(), config_.certificateFingerprint, clock_,
                                         PinnedWebSocket::Options{kWebSocketConnectTimeout, kWebSocketKeepalive},
                                         cancellable.get());
    channel = co_await std::move(opening);
    // Set before the handlers are bound and hello is sent, since onFrame drops frames from a
    // socket that is not channel_ and the helloAck would be lost.
    channel_ = channel;
    bind(channel, handshake);
    AppLogger::debug("WebSocket connected to " + config_.serverUrl);

    send(SyncMessageV2::hello(config_.clientId, config_.clientName, config_.deviceId, config_.locale));
    AppLogger::debug("Client sent hello to " + config_.serverUrl);
    // Limits only the wait for the hello answer; the port check and the opening of the socket have
    // time limits of their own.
    Subscription deadline = clock_->schedule(
        kHandshakeTimeout,
        [handshake] {
          handshake->done.fail(
              std::make_exception_ptr(TimeoutError(std::string(currentL10n()->sNoSePudoConectarAlServidorTimeout()))));
        },
        false);
    auto answered = handshake->done.task();
    co_await std::move(answered);
    // The socket may have closed between the answer and this point.
    if (channel_ != channel || !channel->isOpen())
      throw std::runtime_error(std::string(currentL10n()->sConexionCerradaSinRespuestaDelServidor()));

    AppLogger::debug("Client hello completed, connectionId=" + connectionId_.value_or("null"));
    setState(SyncClientState::connected);
    // From here on a break leads to automatic retries. Until the first success, a failed attempt
    // is only reported to the caller.
    everConnected_ = true;
    attempts_ = 0;
    startPingTimer();
    AppLogger::debug("Connected to server: " + config_.serverUrl);
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }

  AppLogger::debug("Connection error: " + errorText(failure));
  handshake->done.fail(failure);
  if (channel) {
    // The error or close handler may already have dropped this socket. The local reference keeps
    // it valid for the close that follows either way.
    if (channel_ == channel) dropChannel();
    channel->startClose(SOUP_WEBSOCKET_CLOSE_NORMAL, "");
    channel.reset();
  }
  failed();
  std::rethrow_exception(failure);
}

void SyncClient::bind(const std::shared_ptr<PinnedWebSocket>& channel, const std::shared_ptr<Handshake>& handshake) {
  // The handlers hold the client weakly: the client owns the channel and the channel owns its
  // handlers, so a strong reference would keep both alive in a cycle.
  std::weak_ptr<SyncClient> weak = weak_from_this();
  // Handlers of a channel end with it, so the address names it for as long as they can run.
  const PinnedWebSocket* key = channel.get();
  channel->setHandlers(PinnedWebSocket::Handlers{
      .onFrame =
          [weak, handshake, key](const std::string& text) {
            if (auto self = weak.lock()) self->onFrame(key, *handshake, text);
          },
      .onError =
          [weak, handshake, key](const std::string& error) {
            handshake->fail(error);
            if (auto self = weak.lock()) self->handleError(key, error);
          },
      .onClosed =
          [weak, handshake, key] {
            handshake->fail(std::string(currentL10n()->sConexionCerradaSinRespuestaDelServidor()));
            if (auto self = weak.lock()) self->handleDisconnect(key);
          },
  });
}

void SyncClient::onFrame(const PinnedWebSocket* channel, Handshake& handshake, const std::string& text) {
  if (!channel_ || channel != channel_.get()) return;  // what was still in flight on a dropped connection
  std::optional<SyncMessageV2> message;
  try {
    message = SyncMessageV2::decode(text);
  } catch (const std::exception& e) {
    // Before the helloAck an unreadable frame ends the attempt; afterwards it is logged and
    // skipped, and the connection stays up.
    if (handshake.pending()) handshake.fail(e.what());
    AppLogger::debug(std::string("Error handling message: ") + e.what());
    return;
  }
  // The first readable frame settles the handshake: helloAck completes it, an error fails it with
  // the server's text, and any other type, even a ping, fails it as unexpected. The message then
  // still goes on to handleMessage and its listeners.
  if (handshake.pending()) {
    switch (message->type) {
      case SyncMessageV2Type::helloAck:
        connectionId_ = message->connectionId;
        assignedName_ = assignedNameOf(*message);
        handshake.done.complete();
        break;
      case SyncMessageV2Type::error:
        handshake.fail(message->errorMessage.value_or(std::string(currentL10n()->sErrorDelServidor())));
        break;
      default:
        handshake.fail("Unexpected message before helloAck: " + printed(message->type));
        break;
    }
  }
  handleMessage(*message);
}

void SyncClient::handleMessage(const SyncMessageV2& message) {
  switch (message.type) {
    case SyncMessageV2Type::helloAck:
      assignedName_ = assignedNameOf(message);
      AppLogger::debug("Hello acknowledged by server");
      break;
    case SyncMessageV2Type::snapshotEnd:
      // A plain assignment, so a snapshot can also set the sequence lower, whereas acknowledgeSeq
      // only raises it. Without a seq the old value stays.
      if (message.seq) lastSequence_ = *message.seq;
      AppLogger::debug("Snapshot ended, lastSeq=" + std::to_string(lastSequence_));
      break;
    case SyncMessageV2Type::deltaResponse:
      // The sequence is not advanced on arrival; that is left to acknowledgeSeq.
      AppLogger::debug("Delta received, lastSeq=" + std::to_string(lastSequence_));
      break;
    case SyncMessageV2Type::changeEvent:
      break;
    case SyncMessageV2Type::ping:
      send(SyncMessageV2::pong());
      break;
    case SyncMessageV2Type::pong:
      lastPongAt_ = clock_->now();
      break;
    case SyncMessageV2Type::error:
      AppLogger::debug("Server error: " + message.errorMessage.value_or("null"));
      break;
    case SyncMessageV2Type::disconnect:
      // The server has announced the end, so the close that follows leads to disconnected instead
      // of a retry.
      stop_ = true;
      break;
    default:
      AppLogger::debug("Received message type: " + printed(message.type));
      break;
  }
  if (!messages_.isClosed()) messages_.add(message);
}

// ---- Sending and state -------------------------------------------------------------

bool SyncClient::send(const SyncMessageV2& message) {
  if (!channel_) return false;
  try {
    if (!channel_->sendText(message.encode())) {
      AppLogger::debug("Error sending message: the socket is not open");
      breakIfClosed();
      return false;
    }
    return true;
  } catch (const std::exception&) {
    logBestEffortFailure("Error sending message");
    return false;
  }
}

// A connected socket that takes no more frames has been closed by the other
// side (its closing handshake may wait for the peer a while yet): the
// connection is gone now, so the reconnection starts without waiting for the
// handshake's end or for a missing pong.
void SyncClient::breakIfClosed() {
  if (state_ != SyncClientState::connected || !channel_) return;
  // Posted instead of called directly, so the channel is not dropped underneath the code that is
  // still sending. By the time it runs the client may be gone or the channel replaced; the weak
  // pointers and handleDisconnect's own comparison cover both.
  std::weak_ptr<SyncClient> weak = weak_from_this();
  std::weak_ptr<PinnedWebSocket> closed = channel_;
  postToMain([weak, closed] {
    auto self = weak.lock();
    auto channel = closed.lock();
    if (self && channel) self->handleDisconnect(channel.get());
  });
}

void SyncClient::setState(SyncClientState next) {
  // Listeners hear of changes only; setting the same state again sends nothing.
  if (next == state_) return;
  state_ = next;
  if (!states_.isClosed()) states_.add(next);
}

// ---- Breaks and reconnection ---------------------------------------------------------

void SyncClient::handleError(const PinnedWebSocket* channel, const std::string& error) {
  if (!channel_ || channel != channel_.get()) return;
  AppLogger::error("WebSocket error: " + error + " (closeCode=" + std::to_string(channel_->closeCode()) +
                   ", closeReason=" + channel_->closeReason() + ")");
  // The broken socket is let go now: its close, which follows, must not be
  // taken for the end of a connection made after it.
  dropChannel();
  pingTimer_.cancel();
  pongTimer_.cancel();
  if (stop_ || attemptUnderWay()) return;  // an attempt's own socket: the attempt's failure decides
  // Listeners see error first and then, if the client was ever connected, reconnecting.
  setState(SyncClientState::error);
  if (everConnected_) scheduleReconnect();
}

void SyncClient::handleDisconnect(const PinnedWebSocket* channel) {
  if (!channel_ || channel != channel_.get()) return;  // a late close of an old connection
  AppLogger::warning("WebSocket disconnected (closeCode=" + std::to_string(channel_->closeCode()) +
                     ", closeReason=" + channel_->closeReason() + ")");
  dropChannel();
  pingTimer_.cancel();
  pongTimer_.cancel();
  if (attemptUnderWay()) return;  // an attempt's own socket: the attempt's failure decides
  if (!stop_) {
    if (state_ == SyncClientState::disconnected) return;
    if (everConnected_) {
      scheduleReconnect();
      // scheduleReconnect may decline, as it does after disposal; the state then falls through to
      // disconnected, as it does for a client that never connected.
      if (reconnectPending_) return;
    }
  }
  setState(SyncClientState::disconnected);
}

void SyncClient::dropChannel() {
  // The object may be the one whose handler is running: it goes once that returns.
  std::shared_ptr<PinnedWebSocket> dropped = std::move(channel_);
  // The empty task holds the last reference until the main loop runs it, which is after the
  // current handler has returned.
  if (dropped) postToMain([dropped] {});
}

void SyncClient::scheduleReconnect() {
  // At most one retry is pending, so several reports of the same break raise the attempt count,
  // and with it the delay, only once.
  if (disposed_ || stop_ || reconnectPending_) return;
  ++attempts_;
  setState(SyncClientState::reconnecting);
  const Clock::Duration delay = reconnectDelay(attempts_);
  AppLogger::debug("Reconnecting in " + std::to_string(delay.count()) + "ms (attempt " + std::to_string(attempts_) +
                   ")");
  reconnectPending_ = true;
  std::weak_ptr<SyncClient> weak = weak_from_this();
  reconnectTimer_ = clock_->schedule(
      delay,
      [weak] {
        auto self = weak.lock();
        if (!self) return;
        // Cleared before the attempt starts; otherwise its failure could not schedule the next
        // retry.
        self->reconnectPending_ = false;
        self->scope_.spawn(self->reconnectWhenDue());
      },
      false);
}

Task<void> SyncClient::reconnectWhenDue() {
  const std::shared_ptr<SyncClient> self = shared_from_this();
  try {
    auto connecting = connect();
    co_await std::move(connecting);
  } catch (const OperationCancelled&) {
    throw;
  } catch (...) {
    // Nobody awaits a timed retry, so its failure is only logged; the attempt itself has already
    // scheduled the next one. Cancellation is passed on above.
    logBestEffortFailure("Reconnect failed");
  }
}

Task<void> SyncClient::forceReconnect() {
  // Does nothing after a deliberate stop; only connect() lifts that.
  if (disposed_ || stop_ || attemptUnderWay() || state_ == SyncClientState::connected ||
      state_ == SyncClientState::connecting)
    co_return;
  const std::shared_ptr<SyncClient> self = shared_from_this();
  reconnectTimer_.cancel();
  reconnectPending_ = false;
  pingTimer_.cancel();
  pongTimer_.cancel();
  if (channel_) {
    channel_->startClose(SOUP_WEBSOCKET_CLOSE_NORMAL, "");
    dropChannel();
  }
  // The waiting time starts over: if this attempt fails, the next retry comes after 2 s, however
  // many failed before.
  attempts_ = 0;
  setState(SyncClientState::connecting);
  try {
    auto attempting = attempt();
    co_await std::move(attempting);
  } catch (const OperationCancelled&) {
    throw;
  } catch (...) {
    AppLogger::debug("forceReconnect failed: " + errorText(std::current_exception()));
    // Usually changes nothing, because the failed attempt has already scheduled a retry and
    // reconnectPending_ is set.
    if (everConnected_) scheduleReconnect();
  }
}

// ---- Liveness ---------------------------------------------------------------------

void SyncClient::startPingTimer() {
  // A weak reference, so that a running timer does not keep an abandoned client alive.
  std::weak_ptr<SyncClient> weak = weak_from_this();
  pingTimer_ = clock_->schedule(
      kPingInterval,
      [weak] {
        if (auto self = weak.lock()) self->sendPing();
      },
      true);
}

void SyncClient::sendPing() {
  if (state_ != SyncClientState::connected) return;
  send(SyncMessageV2::ping());
  pingSentAt_ = clock_->now();
  std::weak_ptr<SyncClient> weak = weak_from_this();
  pongTimer_ = clock_->schedule(
      kPongDeadline,
      [weak] {
        if (auto self = weak.lock()) self->checkPong();
      },
      false);
}

void SyncClient::checkPong() {
  // Only a pong at or after the latest ping counts. With a ping at 60 s, a pong from 31 s is stale
  // and the connection is given up, while one at 60 s or later keeps it.
  if (lastPongAt_ && pingSentAt_ && *lastPongAt_ >= *pingSentAt_) return;
  AppLogger::debug("No pong received after ping, reconnecting...");
  if (!channel_) return;
  std::shared_ptr<PinnedWebSocket> channel = channel_;
  channel->startClose(SOUP_WEBSOCKET_CLOSE_NORMAL, "");
  // Called directly, without waiting for a silent peer to finish the closing handshake. If the
  // close was already reported meanwhile, channel_ no longer matches and this does nothing.
  handleDisconnect(channel.get());
}

void SyncClient::cancelTimers() {
  reconnectTimer_.cancel();
  reconnectPending_ = false;
  pingTimer_.cancel();
  pongTimer_.cancel();
}

// ---- Ending ----------------------------------------------------------------------

Task<void> SyncClient::disconnect() {
  const std::shared_ptr<SyncClient> self = shared_from_this();
  // Set before anything is closed, so the close callback cannot start a reconnection.
  stop_ = true;
  cancelTimers();
  if (attemptCancellable_) g_cancellable_cancel(attemptCancellable_.get());
  if (std::shared_ptr<PinnedWebSocket> channel = channel_) {
    send(SyncMessageV2::disconnect());
    try {
      auto closing = channel->close(SOUP_WEBSOCKET_CLOSE_NORMAL, "");
      co_await std::move(closing);
    } catch (const OperationCancelled&) {
      throw;
    } catch (...) {
      logBestEffortFailure("Error closing the socket");
    }
    // During the wait the close handler may have dropped the channel, or a new attempt may have
    // put another in its place, which must stay.
    if (channel_ == channel) dropChannel();
  }
  connectionId_.reset();
  setState(SyncClientState::disconnected);
  AppLogger::debug("Disconnected from server");
}

void SyncClient::dispose() {
  if (disposed_) return;
  disposed_ = true;
  cancelTimers();
  scope_.requestStop();
  // Spawned outside scope_, which has just been asked to stop, so the goodbye and the close can
  // still run. The coroutine holds its own reference to the client, and its last state change is
  // not sent out once the streams are closed.
  spawn(disconnect());
  states_.close();
  messages_.close();
}

// ---- Requests -------------------------------------------------------------------

Task<Json> SyncClient::authRequest(std::string password, std::string username) {
  if (state_ != SyncClientState::connected) throw StateError(kNotConnected);
  const std::shared_ptr<SyncClient> self = shared_from_this();
  Completer<Json> answer;
  auto answered = std::make_shared<bool>(false);
  // Listening starts before the request is sent, so the answer cannot slip past. The first
  // authResponse settles the call and later ones are ignored.
  Subscription listening = messages_.stream().listen([answer, answered](const SyncMessageV2& message) {
    if (message.type != SyncMessageV2Type::authResponse || *answered) return;
    *answered = true;
    // Only the boolean true counts as success; a missing field, the number 1 or the text "true" is
    // a refusal.
    const bool success = message.payload && message.payload->is_object() &&
                         message.payload->value("success", Json()) == Json(true);
    if (success) {
      answer.complete(*message.payload);
      return;
    }
    std::string text = "Auth failed";
    if (message.payload && message.payload->is_object()) {
      auto found = message.payload->find("errorMessage");
      if (found != message.payload->end() && found->is_string()) text = found->get<std::string>();
    }
    answer.fail(std::make_exception_ptr(SignInRefused(text)));
  });
  send(SyncMessageV2::authRequest(std::move(password), std::move(username)));
  Subscription deadline = clock_->schedule(
      kAuthTimeout, [answer] { answer.fail(std::make_exception_ptr(TimeoutError("Auth timeout"))); }, false);
  auto waiting = answer.task();
  Json payload = co_await std::move(waiting);
  co_return payload;
}

// Returns the request's id, which acknowledgeSnapshotPages takes to name the transfer. Throws when
// not connected, whereas the acknowledgement and requestDelta quietly do nothing.
std::string SyncClient::requestSnapshot() {
  if (state_ != SyncClientState::connected) {
    AppLogger::debug("requestSnapshot called but not connected (state: " + toString(state_) + ")");
    throw StateError(kNotConnected);
  }
  const SyncMessageV2 request = SyncMessageV2::acknowledgedSnapshotRequest();
  send(request);
  AppLogger::debug("Client sent snapshotRequest");
  return request.id;
}

void SyncClient::acknowledgeSnapshotPages(const std::string& requestId, int pagesApplied) {
  if (state_ != SyncClientState::connected) return;
  send(SyncMessageV2::snapshotPagesApplied(requestId, pagesApplied));
}

void SyncClient::requestDelta(std::int64_t sinceSeq) {
  if (state_ != SyncClientState::connected) return;
  send(SyncMessageV2::deltaRequest(sinceSeq));
  AppLogger::debug("Client sent deltaRequest(sinceSeq=" + std::to_string(sinceSeq) + ")");
}

// Never moves backwards: after 12, acknowledging 9 leaves 12.
void SyncClient::acknowledgeSeq(std::int64_t seq) { lastSequence_ = std::max(lastSequence_, seq); }

void SyncClient::sendCommandMessage(const SyncMessageV2& message) {
  if (state_ != SyncClientState::connected) throw StateError(kNotConnected);
  // Success means that the socket took the frame, not that the server has carried out the command.
  if (!send(message)) throw StateError("Failed to send command: socket closed or error");
}

}  // namespace tarvex
