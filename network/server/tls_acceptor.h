// SPDX-License-Identifier: MIT
#pragma once
// The server's side of accepting TLS clients: takes each connection from the
// listening socket, runs its TLS handshake asynchronously within a time limit
// and hands the finished stream on; only then does the HTTP layer see it.
//
// A handshake never holds the main loop: stop() (and the destructor) cut the
// ones under way at once, by cancelling them and shutting their sockets down,
// without waiting for their peers. A client that connects and says nothing,
// or stalls halfway, is dropped when its time limit passes.
//
// Main loop only.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "core/async/clock.h"

typedef struct _GAsyncResult GAsyncResult;
typedef struct _GIOStream GIOStream;
typedef struct _GObject GObject;
typedef struct _GSocket GSocket;
typedef struct _GSocketAddress GSocketAddress;
typedef struct _GSocketConnection GSocketConnection;
typedef struct _GSocketService GSocketService;
typedef struct _GTlsCertificate GTlsCertificate;

namespace tarvex {

class TlsAcceptor {
 public:
  /// A client whose handshake succeeded: its TLS stream and addresses (borrowed for the call).
  using OnAccepted = std::function<void(GIOStream* tls, GSocketAddress* local, GSocketAddress* remote)>;

  /// Accepts from `listening` (bound and listening; a reference is taken) at
  /// once. @throw std::runtime_error when the socket cannot be used.
  TlsAcceptor(GSocket* listening, GTlsCertificate* certificate, std::shared_ptr<Clock> clock,
              Clock::Duration handshakeTimeout, OnAccepted onAccepted);
  /// stop().
  ~TlsAcceptor();
  TlsAcceptor(const TlsAcceptor&) = delete;
  TlsAcceptor& operator=(const TlsAcceptor&) = delete;

  /// Closes the listening socket and cuts every handshake under way;
  /// nothing is handed on afterwards. Idempotent.
  void stop();

  /// Handshakes started and not yet ended.
  std::size_t handshakesUnderWay() const noexcept { return underWay_.size(); }

 private:
  struct Handshake;

  static int onIncoming(GSocketService* service, GSocketConnection* connection, GObject* source, void* self);
  static void onHandshakeDone(GObject* source, GAsyncResult* result, void* data);
  void begin(GSocketConnection* connection);
  void end(const std::shared_ptr<Handshake>& handshake, bool succeeded);

  GSocketService* service_ = nullptr;
  GTlsCertificate* certificate_ = nullptr;
  std::shared_ptr<Clock> clock_;
  Clock::Duration handshakeTimeout_;
  OnAccepted onAccepted_;
  std::uint64_t nextId_ = 0;
  std::map<std::uint64_t, std::shared_ptr<Handshake>> underWay_;
};

}  // namespace tarvex
