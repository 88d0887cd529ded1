// SPDX-License-Identifier: MIT
#pragma once
// A client terminal's one connection to the sync server: the check of the
// server's port, the WebSocket over TLS to the pinned certificate, hello and
// helloAck, ping and pong, the incoming messages, and, once it has been
// connected, reconnection by itself with a growing delay whenever the
// connection breaks. It reads no data messages itself: it hands every
// readable one to the listeners of messageStream().
//
// Main loop only. Timers and time come from the Clock. Held in a shared_ptr
// (create()): its timers and socket handlers hold it weakly, and an attempt
// under way keeps it alive until it ends.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/async/clock.h"
#include "core/async/spawn.h"
#include "core/async/task.h"
#include "core/streams/stream.h"
#include "core/streams/subscription.h"
#include "core/values/value_type.h"
#include "network/client/sync_client_state.h"
#include "network/client/sync_server_address.h"
#include "network/sync/sync_message.h"

typedef struct _GCancellable GCancellable;

namespace tarvex {

class PinnedWebSocket;

/// What a connection is given at its creation, fixed for its life.
/// The server answered a sign-in with a refusal; what() is the server's text
/// ("Invalid credentials", "Missing username or password", ...).
class SignInRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct SyncClientConfig {
  /// Sent in every hello; empty: SyncClient::newClientId() of the clock.
  std::string clientId;
  std::optional<std::string> clientName;
  std::string deviceId;
  /// The device's effective language ("es", "en", …).
  std::string locale;
  /// "ws://" + address + ":" + port + "/ws"; the socket is opened over TLS.
  std::string serverUrl;
  /// The server's certificate fingerprint ("3F:A0:…"); any other certificate
  /// is refused before anything is sent. Empty: every server is refused.
  std::string certificateFingerprint;
};

class SyncClient : public std::enable_shared_from_this<SyncClient> {
 public:
  static constexpr Clock::Duration kPreCheckTimeout = std::chrono::seconds(4);
  static constexpr Clock::Duration kWebSocketConnectTimeout = std::chrono::seconds(5);
  static constexpr std::chrono::seconds kWebSocketKeepalive = std::chrono::seconds(15);
  static constexpr Clock::Duration kHandshakeTimeout = std::chrono::seconds(8);
  static constexpr Clock::Duration kPingInterval = std::chrono::seconds(15);
  static constexpr Clock::Duration kPongDeadline = std::chrono::seconds(5);
  static constexpr Clock::Duration kAuthTimeout = std::chrono::seconds(10);

  /// "client_" followed by the clock's epoch milliseconds.
  static std::string newClientId(const Clock& clock);
  /// The delay before automatic reconnection attempt `attempt` (1, 2, …):
  /// 2 s × 2^min(attempt − 1, 10), at most 60 s.
  static Clock::Duration reconnectDelay(int attempt);

  /// In state disconnected; nothing is opened yet. `clock` null: systemClock().
  /// @throw std::invalid_argument when the server address cannot be read.
  static std::shared_ptr<SyncClient> create(SyncClientConfig config, std::shared_ptr<Clock> clock = nullptr);
  ~SyncClient();
  SyncClient(const SyncClient&) = delete;
  SyncClient& operator=(const SyncClient&) = delete;

  /// One connection attempt: port check, pinned TLS WebSocket, hello, and
  /// the helloAck within 8 s. Returns at once while an attempt runs, while
  /// connected and once disposed. Fails with the attempt's error (the texts
  /// of the port check, CertificatePinMismatch, TimeoutError, the server's
  /// error text); a first connection that fails is not tried again. A
  /// disconnect() meanwhile ends it with OperationCancelled or the close.
  Task<void> connect();
  /// Drops the current connection and connects at once, with the attempt
  /// counter reset; never fails (a failure is logged and, once ever
  /// connected, retried later). Does nothing while connecting or connected,
  /// after disconnect() or a "disconnect" from the server, and once disposed.
  Task<void> forceReconnect();
  /// Orderly close: says "disconnect", closes the socket and waits for it;
  /// no reconnection follows.
  Task<void> disconnect();
  /// Final close: nothing connects again, both streams are closed.
  void dispose();

  /// Signs in through the connection; the authResponse payload.
  /// @throw StateError "Not connected to server"; SignInRefused with the
  /// server's "errorMessage" or "Auth failed"; TimeoutError "Auth timeout".
  Task<Json> authRequest(std::string password, std::string username);
  /// @throw StateError "Not connected to server".
  /// Returns the request's message id, which the snapshot's pages carry back.
  std::string requestSnapshot();
  /// Tells the server how many pages of the snapshot asked for by `requestId`
  /// are applied, so that it sends the next ones.
  void acknowledgeSnapshotPages(const std::string& requestId, int pagesApplied);
  /// Does nothing when not connected.
  void requestDelta(std::int64_t sinceSeq);
  /// Raises the last sequence (logs only).
  void acknowledgeSeq(std::int64_t seq);
  /// @throw StateError "Not connected to server" or "Failed to send command:
  /// socket closed or error".
  void sendCommandMessage(const SyncMessageV2& message);

  SyncClientState state() const noexcept { return state_; }
  const std::optional<std::string>& assignedName() const noexcept { return assignedName_; }
  /// The server's id of the current session (the last helloAck's).
  const std::optional<std::string>& connectionId() const noexcept { return connectionId_; }
  /// The id this connection says hello with, the same on every reconnection.
  const std::string& clientId() const noexcept { return config_.clientId; }
  const std::string& serverUrl() const noexcept { return config_.serverUrl; }
  const SyncServerAddress& serverAddress() const noexcept { return address_; }
  std::int64_t lastSequence() const noexcept { return lastSequence_; }
  /// Automatic reconnection attempts since the last successful handshake.
  int reconnectAttempts() const noexcept { return attempts_; }
  bool isReconnectPending() const noexcept { return reconnectPending_; }
  bool isDisposed() const noexcept { return disposed_; }
  /// A connection attempt (port check, socket, hello) is running.
  bool attemptUnderWay() const noexcept { return attemptCancellable_ != nullptr; }

  /// Each new state; nothing is replayed to late listeners.
  Stream<SyncClientState> stateStream() const { return states_.stream(); }
  /// Each readable incoming message, in arrival order, the helloAck too.
  Stream<SyncMessageV2> messageStream() const { return messages_.stream(); }

 private:
  struct Handshake;

  SyncClient(SyncClientConfig config, SyncServerAddress address, std::shared_ptr<Clock> clock);

  Task<void> attempt();
  Task<void> reconnectWhenDue();
  Task<void> attemptForced();
  void bind(const std::shared_ptr<PinnedWebSocket>& channel, const std::shared_ptr<Handshake>& handshake);
  void onFrame(const PinnedWebSocket* channel, Handshake& handshake, const std::string& text);
  bool send(const SyncMessageV2& message);
  void breakIfClosed();
  void setState(SyncClientState next);
  void handleMessage(const SyncMessageV2& message);
  void handleError(const PinnedWebSocket* channel, const std::string& error);
  void handleDisconnect(const PinnedWebSocket* channel);
  void scheduleReconnect();
  void startPingTimer();
  void sendPing();
  void checkPong();
  void cancelTimers();
  void dropChannel();

  SyncClientConfig config_;
  SyncServerAddress address_;
  std::shared_ptr<Clock> clock_;

  SyncClientState state_ = SyncClientState::disconnected;
  std::shared_ptr<PinnedWebSocket> channel_;
  std::shared_ptr<GCancellable> attemptCancellable_;  // the attempt under way; disconnect() cancels it
  bool disposed_ = false;
  bool stop_ = false;
  bool everConnected_ = false;
  int attempts_ = 0;
  bool reconnectPending_ = false;
  Subscription reconnectTimer_;
  Subscription pingTimer_;
  Subscription pongTimer_;
  std::optional<Clock::TimePoint> pingSentAt_;
  std::optional<Clock::TimePoint> lastPongAt_;
  std::int64_t lastSequence_ = 0;
  std::optional<std::string> connectionId_;
  std::optional<std::string> assignedName_;

  StreamController<SyncClientState> states_ = StreamController<SyncClientState>::broadcast();
  StreamController<SyncMessageV2> messages_ = StreamController<SyncMessageV2>::broadcast();
  AsyncScope scope_;  // last: the reconnections it runs are stopped before the rest goes
};

}  // namespace tarvex
