// SPDX-License-Identifier: MIT
#pragma once
// One WebSocket to the sync server over TLS that trusts exactly one
// certificate: the one whose fingerprint the client pinned
// (certificate_pin.h), checked before the upgrade request is written.
//
// Main loop only. Events arrive through the handlers; those that come before
// setHandlers() are kept and replayed by it.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/async/clock.h"
#include "core/async/completion.h"
#include "core/async/task.h"
#include "network/client/certificate_pin.h"

typedef struct _GCancellable GCancellable;
typedef struct _GBytes GBytes;
typedef struct _GError GError;
typedef struct _SoupSession SoupSession;
typedef struct _SoupWebsocketConnection SoupWebsocketConnection;

namespace tarvex {

class PinnedWebSocket {
 public:
  struct Handlers {
    std::function<void(const std::string& text)> onFrame;
    std::function<void(const std::string& error)> onError;
    std::function<void()> onClosed;
  };

  struct Options {
    /// The TLS handshake and the upgrade must be done by then (on the clock).
    Clock::Duration connectTimeout = std::chrono::seconds(5);
    /// The WebSocket layer's own ping control frames; 0: none.
    std::chrono::seconds keepaliveInterval = std::chrono::seconds(15);
  };

  /// Opens `url` ("wss://…") trusting only the certificate of fingerprint
  /// `pin`. @throw CertificatePinMismatch; TimeoutError when the socket is
  /// not open within the time-out; std::runtime_error with the WebSocket
  /// layer's error; OperationCancelled when `cancellable` is cancelled.
  static Task<std::shared_ptr<PinnedWebSocket>> open(std::string url, std::string pin,
                                                     std::shared_ptr<Clock> clock, Options options,
                                                     GCancellable* cancellable);

  /// Closes the socket when it is still open; no handler runs any more.
  ~PinnedWebSocket();
  PinnedWebSocket(const PinnedWebSocket&) = delete;
  PinnedWebSocket& operator=(const PinnedWebSocket&) = delete;

  /// Sets the handlers and hands them what arrived before.
  void setHandlers(Handlers handlers);

  bool isOpen() const;
  /// Writes one text frame; false when the socket is not open.
  bool sendText(const std::string& text);
  /// Starts the closing handshake without waiting for it.
  void startClose(unsigned short code, const std::string& reason);
  /// Closes and completes once the socket is closed.
  Task<void> close(unsigned short code, std::string reason);

  /// The close code and reason the socket reports (0 and empty while open).
  int closeCode() const;
  std::string closeReason() const;

 private:
  PinnedWebSocket(SoupWebsocketConnection* socket, SoupSession* session);

  struct Event {
    enum Kind { frame, error, closed } kind;
    std::string text;
  };
  void dispatch(Event event);

  // Inside libsoup's C frames: what a handler throws goes to the uncaught-error handler.
  static void onMessageSignal(SoupWebsocketConnection*, int type, GBytes* bytes, void* self) noexcept;
  static void onErrorSignal(SoupWebsocketConnection*, GError* error, void* self) noexcept;
  static void onClosedSignal(SoupWebsocketConnection*, void* self) noexcept;

  SoupWebsocketConnection* socket_;
  SoupSession* session_;  // the session that opened it, kept for its life
  std::vector<unsigned long> signalHandlers_;
  std::optional<Handlers> handlers_;
  std::deque<Event> early_;
  std::vector<Completer<void>> closeWaiters_;
  bool closed_ = false;
};

}  // namespace tarvex
