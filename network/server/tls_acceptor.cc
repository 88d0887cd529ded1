// SPDX-License-Identifier: MIT
#include "network/server/tls_acceptor.h"

#include <gio/gio.h>

#include <stdexcept>
#include <string>

#include "core/streams/subscription.h"
#include "core/utils/app_logger.h"

namespace tarvex {

// One client's handshake. The asynchronous call holds it until its answer
// comes, which may be after the acceptor has gone.
struct TlsAcceptor::Handshake {
  TlsAcceptor* owner = nullptr;  // null once the acceptor has let go of it
  // The key in underWay_, by which end() removes this handshake.
  std::uint64_t id = 0;
  GSocketConnection* connection = nullptr;  // a reference of our own
  GIOStream* tls = nullptr;                 // a reference of our own
  GCancellable* cancellable = g_cancellable_new();
  Subscription deadline;

  Handshake() = default;
  Handshake(const Handshake&) = delete;
  Handshake& operator=(const Handshake&) = delete;
  // Runs when the last holder lets go, be it underWay_ or the pointer carried by the asynchronous
  // call.
  ~Handshake() {
    deadline.cancel();
    if (tls) g_object_unref(tls);
    if (connection) g_object_unref(connection);
    g_object_unref(cancellable);
  }

  GSocket* socket() const { return g_socket_connection_get_socket(connection); }

  // The TLS library runs the handshake on a thread of its own, blocked on
  // the peer: the cancellation and the shut-down socket wake it at once.
  void cut() const {
    g_cancellable_cancel(cancellable);
    // Shuts both directions but doesn't close: the handshake thread may still be using the socket,
    // so closing is left to the completion callback.
    g_socket_shutdown(socket(), TRUE, TRUE, nullptr);
  }
};

TlsAcceptor::TlsAcceptor(GSocket* listening, GTlsCertificate* certificate, std::shared_ptr<Clock> clock,
                         Clock::Duration handshakeTimeout, OnAccepted onAccepted)
    : service_(g_socket_service_new()),
      certificate_(G_TLS_CERTIFICATE(g_object_ref(certificate))),
      clock_(std::move(clock)),
      handshakeTimeout_(handshakeTimeout),
      onAccepted_(std::move(onAccepted)) {
  GError* error = nullptr;
  if (!g_socket_listener_add_socket(G_SOCKET_LISTENER(service_), listening, nullptr, &error)) {
    const std::string text = error ? error->message : "cannot accept on the socket";
    g_clear_error(&error);
    // The destructor doesn't run when a constructor throws, so both references are given back by
    // hand.
    g_object_unref(service_);
    g_object_unref(certificate_);
    throw std::runtime_error(text);
  }
  // Connected before the service starts, so no client arrives without a handler.
  g_signal_connect(service_, "incoming", G_CALLBACK(&TlsAcceptor::onIncoming), this);
  g_socket_service_start(service_);
}

TlsAcceptor::~TlsAcceptor() {
  stop();
  g_object_unref(certificate_);
}

// May be called more than once: service_ is null after the first time, and the destructor calls it
// again.
void TlsAcceptor::stop() {
  if (service_) {
    // First of all, so that no further client reaches begin() while the rest is taken down.
    g_signal_handlers_disconnect_by_data(service_, this);
    g_socket_service_stop(service_);
    g_socket_listener_close(G_SOCKET_LISTENER(service_));
    g_object_unref(service_);
    service_ = nullptr;
  }
  // Moved to a local so the member is already empty while the handshakes are cut; the clear makes
  // that certain, as a moved-from map has no guaranteed content.
  auto underWay = std::move(underWay_);
  underWay_.clear();
  for (auto& [id, handshake] : underWay) {
    // Each asynchronous call still answers later; a null owner tells onHandshakeDone to close the
    // socket without touching the acceptor.
    handshake->owner = nullptr;
    handshake->deadline.cancel();
    handshake->cut();
  }
}

int TlsAcceptor::onIncoming(GSocketService*, GSocketConnection* connection, GObject*, void* self) {
  static_cast<TlsAcceptor*>(self)->begin(connection);
  // TRUE tells the service that the connection has been dealt with.
  return TRUE;
}

void TlsAcceptor::begin(GSocketConnection* connection) {
  GError* error = nullptr;
  GIOStream* tls = g_tls_server_connection_new(G_IO_STREAM(connection), certificate_, &error);
  if (!tls) {
    AppLogger::debug(std::string("TLS unavailable for a client: ") + (error ? error->message : "unknown error"));
    g_clear_error(&error);
    g_socket_close(g_socket_connection_get_socket(connection), nullptr);
    return;
  }
  // HTTP/1.1 is the one protocol offered in the handshake, so a client can't settle on HTTP/2.
  static const gchar* const protocols[] = {"http/1.1", nullptr};
  g_tls_connection_set_advertised_protocols(G_TLS_CONNECTION(tls), protocols);

  auto handshake = std::make_shared<Handshake>();
  handshake->owner = this;
  handshake->id = ++nextId_;
  // The signal lends the connection only for the handler's duration, while the handshake goes on
  // after it; hence a reference of our own. The TLS stream's reference is simply taken over from
  // its creation.
  handshake->connection = G_SOCKET_CONNECTION(g_object_ref(connection));
  handshake->tls = tls;
  underWay_[handshake->id] = handshake;
  // The handshake owns the deadline, so a strong pointer in its callback would form a cycle and
  // keep both alive.
  std::weak_ptr<Handshake> weak = handshake;
  handshake->deadline = clock_->schedule(
      handshakeTimeout_,
      [weak] {
        if (auto late = weak.lock()) {
          AppLogger::debug("A client's TLS handshake took too long; dropping it");
          // Only wakes the handshake; its completion then reports the failure, and end() does the
          // tidying.
          late->cut();
        }
      },
      false);
  // The shared pointer is put on the heap to pass through the C callback's data argument;
  // onHandshakeDone takes it back and frees it.
  g_tls_connection_handshake_async(G_TLS_CONNECTION(tls), G_PRIORITY_DEFAULT, handshake->cancellable,
                                   &TlsAcceptor::onHandshakeDone, new std::shared_ptr<Handshake>(handshake));
}

void TlsAcceptor::onHandshakeDone(GObject* source, GAsyncResult* result, void* data) {
  // Keeps the handshake alive to the end of this function, even after end() has removed it from
  // underWay_.
  std::unique_ptr<std::shared_ptr<Handshake>> held(static_cast<std::shared_ptr<Handshake>*>(data));
  const std::shared_ptr<Handshake>& handshake = *held;
  GError* error = nullptr;
  const bool succeeded = g_tls_connection_handshake_finish(G_TLS_CONNECTION(source), result, &error);
  if (!succeeded) AppLogger::debug(std::string("TLS handshake failed: ") + (error ? error->message : "unknown error"));
  g_clear_error(&error);
  if (handshake->owner) {
    handshake->owner->end(handshake, succeeded);
  } else {
    g_socket_close(handshake->socket(), nullptr);
  }
}

void TlsAcceptor::end(const std::shared_ptr<Handshake>& handshake, bool succeeded) {
  // Settled before onAccepted_ runs, so a stop() from inside it no longer finds this handshake and
  // can't cut the accepted connection.
  underWay_.erase(handshake->id);
  handshake->owner = nullptr;
  handshake->deadline.cancel();
  if (!succeeded) {
    g_socket_close(handshake->socket(), nullptr);
    return;
  }
  // Either address may be null if it can't be read, and is handed on as such.
  GSocketAddress* local = g_socket_connection_get_local_address(handshake->connection, nullptr);
  GSocketAddress* remote = g_socket_connection_get_remote_address(handshake->connection, nullptr);
  // The stream is only lent: the handshake gives up its reference soon after this call, so a
  // receiver that keeps the stream needs one of its own.
  onAccepted_(handshake->tls, local, remote);
  if (local) g_object_unref(local);
  if (remote) g_object_unref(remote);
}

}  // namespace tarvex
