// SPDX-License-Identifier: MIT
#include "network/server/transport/tls_acceptor.h"

#include <gio/gio.h>
#include <netinet/in.h>
#include <netinet/tcp.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/async/spawn.h"
#include "core/platform/descriptor_limit.h"
#include "core/utils/app_logger.h"

namespace tarvex {
namespace {

// What a connection costs in descriptors while it lives (its socket, the TLS
// layer's wake-ups), and what the rest of the process keeps for itself.
constexpr std::size_t kDescriptorsPerConnection = 3;
constexpr std::size_t kDescriptorsKeptForTheRest = 256;
// Accepted per wake-up of the listening socket, so that a flood of new
// connections leaves the main loop to the clients already in.
constexpr int kAcceptsPerWake = 32;

std::size_t capFor(std::size_t wanted) {
  const std::size_t limit = descriptorLimit();
  const std::size_t share = limit > kDescriptorsKeptForTheRest
                                ? (limit - kDescriptorsKeptForTheRest) / kDescriptorsPerConnection
                                : 1;
  return std::max<std::size_t>(1, std::min(wanted, share));
}

std::string hostOf(GSocketAddress* address) {
  if (!G_IS_INET_SOCKET_ADDRESS(address)) return "unknown";
  gchar* text = g_inet_address_to_string(g_inet_socket_address_get_address(G_INET_SOCKET_ADDRESS(address)));
  std::string host = text ? text : "unknown";
  g_free(text);
  return host;
}

std::string remoteKeyOf(GSocketAddress* address) {
  if (!G_IS_INET_SOCKET_ADDRESS(address)) return {};
  return hostOf(address) + ":" + std::to_string(g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(address)));
}

bool shortOfResources(const GError* error) {
  return g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TOO_MANY_OPEN_FILES) ||
         g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NO_SPACE) || g_error_matches(error, G_IO_ERROR, G_IO_ERROR_FAILED);
}

}  // namespace

// One accepted connection, from its accept until the connection object is
// finalized (whoever held it last). The socket reference is ours, so that a
// cut never touches a socket that is gone.
struct TlsAcceptor::Client {
  TlsAcceptor* owner = nullptr;  // null once the acceptor has let go of it
  std::uint64_t id = 0;
  std::string peer;
  std::string remote;
  GSocket* socket = nullptr;
  Stage stage = Stage::handshake;
  Clock::TimePoint silentSince{};  // its accept, then the end of its handshake
  bool servedBefore = false;  // a request of it has been read
  bool signedIn = false;      // its WebSocket signed in
  Subscription deadline;
  // Until the client's first bytes come, no handshake is started: a thread of
  // the TLS library would wait on a client that may never speak.
  GSocketConnection* unspoken = nullptr;  // a reference of our own
  GSource* firstBytes = nullptr;
  std::shared_ptr<Handshake> handshake;  // while in its handshake

  Client() = default;
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;
  ~Client() {
    deadline.cancel();
    stopWaiting();
    if (unspoken) g_object_unref(unspoken);
    if (socket) g_object_unref(socket);
  }

  void stopWaiting() {
    if (!firstBytes) return;
    g_source_destroy(firstBytes);
    g_source_unref(firstBytes);
    firstBytes = nullptr;
  }
};

// One client's handshake. The asynchronous call holds it until its answer
// comes, which may be after the acceptor has gone.
struct TlsAcceptor::Handshake {
  std::weak_ptr<Client> client;
  GSocketConnection* connection = nullptr;  // a reference of our own
  GIOStream* tls = nullptr;                 // a reference of our own
  GCancellable* cancellable = g_cancellable_new();

  Handshake() = default;
  Handshake(const Handshake&) = delete;
  Handshake& operator=(const Handshake&) = delete;
  ~Handshake() {
    if (tls) g_object_unref(tls);
    if (connection) g_object_unref(connection);
    g_object_unref(cancellable);
  }

  GSocket* socket() const { return g_socket_connection_get_socket(connection); }

  // The TLS library runs the handshake on a thread of its own, blocked on
  // the peer: the cancellation and the shut-down socket wake it at once.
  void cut() const {
    g_cancellable_cancel(cancellable);
    g_socket_shutdown(socket(), TRUE, TRUE, nullptr);
  }
};

namespace {

// Rides on the connection object: its finalization (on whatever thread drops
// the last reference) tells the main loop that the client is gone.
struct GoneNote {
  std::weak_ptr<void> client;
  GMainContext* context;
};

}  // namespace

// The C callbacks: nothing may unwind through GLib, so what escapes goes to
// the uncaught-error handler.
struct TlsAcceptorCallbacks {
  static gboolean listeningReady(GSocket*, GIOCondition, gpointer self) noexcept {
    try {
      static_cast<TlsAcceptor*>(self)->acceptPending();
    } catch (...) {
      reportUncaughtError(std::current_exception());
    }
    return G_SOURCE_CONTINUE;
  }

  static gboolean firstBytesCame(GSocket*, GIOCondition, gpointer data) noexcept {
    try {
      auto* client = static_cast<TlsAcceptor::Client*>(data);
      if (client->owner) client->owner->startHandshake(client);
    } catch (...) {
      reportUncaughtError(std::current_exception());
    }
    return G_SOURCE_REMOVE;
  }

  static void handshakeDone(GObject* source, GAsyncResult* result, gpointer data) noexcept {
    try {
      std::unique_ptr<std::shared_ptr<TlsAcceptor::Handshake>> held(
          static_cast<std::shared_ptr<TlsAcceptor::Handshake>*>(data));
      const std::shared_ptr<TlsAcceptor::Handshake>& handshake = *held;
      GError* error = nullptr;
      const bool succeeded = g_tls_connection_handshake_finish(G_TLS_CONNECTION(source), result, &error);
      if (!succeeded)
        AppLogger::debug(std::string("TLS handshake failed: ") + (error ? error->message : "unknown error"));
      g_clear_error(&error);
      auto client = handshake->client.lock();
      if (client && client->owner) {
        client->owner->handshakeEnded(client, handshake, succeeded);
      } else {
        g_socket_close(handshake->socket(), nullptr);
      }
    } catch (...) {
      reportUncaughtError(std::current_exception());
    }
  }

  static void connectionFinalized(gpointer data) noexcept {
    auto* note = static_cast<GoneNote*>(data);
    GSource* idle = g_idle_source_new();
    g_source_set_callback(idle, &connectionGone, new std::weak_ptr<void>(std::move(note->client)),
                          [](gpointer held) { delete static_cast<std::weak_ptr<void>*>(held); });
    g_source_attach(idle, note->context);
    g_source_unref(idle);
    g_main_context_unref(note->context);
    delete note;
  }

  static gboolean connectionGone(gpointer data) noexcept {
    try {
      if (auto held = static_cast<std::weak_ptr<void>*>(data)->lock()) {
        auto* client = static_cast<TlsAcceptor::Client*>(held.get());
        if (client->owner) client->owner->forget(client->id);
      }
    } catch (...) {
      reportUncaughtError(std::current_exception());
    }
    return G_SOURCE_REMOVE;
  }
};

TlsAcceptor::TlsAcceptor(GSocket* listening, GTlsCertificate* certificate, std::shared_ptr<Clock> clock,
                         Options options, OnAccepted onAccepted)
    : listening_(G_SOCKET(g_object_ref(listening))),
      certificate_(G_TLS_CERTIFICATE(g_object_ref(certificate))),
      clock_(std::move(clock)),
      options_(options),
      cap_(capFor(options.maxConnections)),
      onAccepted_(std::move(onAccepted)) {
  if (g_socket_is_closed(listening_)) {
    g_object_unref(listening_);
    g_object_unref(certificate_);
    throw std::runtime_error("cannot accept on the socket");
  }
  g_socket_set_blocking(listening_, FALSE);
  watchListening();
}

TlsAcceptor::~TlsAcceptor() {
  stop();
  g_object_unref(certificate_);
}

void TlsAcceptor::stop() {
  retry_.cancel();
  if (watch_) {
    g_source_destroy(watch_);
    g_source_unref(watch_);
    watch_ = nullptr;
  }
  if (listening_) {
    g_socket_close(listening_, nullptr);
    g_object_unref(listening_);
    listening_ = nullptr;
  }
  auto clients = std::move(clients_);
  clients_.clear();
  byRemote_.clear();
  peers_.clear();
  for (auto& [id, client] : clients) {
    client->owner = nullptr;
    client->deadline.cancel();
    client->stopWaiting();
    if (client->unspoken) g_socket_close(client->socket, nullptr);
    if (client->handshake) client->handshake->cut();
  }
}

void TlsAcceptor::watchListening() {
  watch_ = g_socket_create_source(listening_, G_IO_IN, nullptr);
  g_source_set_callback(watch_, G_SOURCE_FUNC(&TlsAcceptorCallbacks::listeningReady), this, nullptr);
  g_source_attach(watch_, g_main_context_get_thread_default());
}

void TlsAcceptor::acceptPending() {
  for (int i = 0; i < kAcceptsPerWake && listening_ && !paused_; ++i) {
    GError* error = nullptr;
    GSocket* socket = g_socket_accept(listening_, nullptr, &error);
    if (socket) {
      admit(socket);
      continue;
    }
    const bool none = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK);
    const bool shortOf = shortOfResources(error);
    if (!none) AppLogger::debug(std::string("Could not accept a client: ") + (error ? error->message : "unknown error"));
    g_clear_error(&error);
    if (none) return;
    if (shortOf) {
      pauseAccepting();
      return;
    }
  }
}

void TlsAcceptor::pauseAccepting() {
  AppLogger::warning("Out of descriptors: no new client is accepted until some come back");
  paused_ = true;
  if (watch_) {
    g_source_destroy(watch_);
    g_source_unref(watch_);
    watch_ = nullptr;
  }
  retry_ = clock_->schedule(
      options_.acceptRetry,
      [this] {
        if (!paused_ || !listening_) return;
        paused_ = false;
        watchListening();
      },
      false);
}

void TlsAcceptor::admit(GSocket* socket) {
  g_socket_set_option(socket, IPPROTO_TCP, TCP_NODELAY, 1, nullptr);
  GSocketAddress* remote = g_socket_get_remote_address(socket, nullptr);
  const std::string peer = remote ? hostOf(remote) : std::string();
  const std::string key = remote ? remoteKeyOf(remote) : std::string();
  if (remote) g_object_unref(remote);
  auto refuse = [&](const std::string& why) {
    AppLogger::debug("Refusing a client from " + (peer.empty() ? std::string("unknown") : peer) + ": " + why);
    g_socket_close(socket, nullptr);
    g_object_unref(socket);
  };
  if (key.empty()) return refuse("no address");
  if (auto found = peers_.find(peer); found != peers_.end() && found->second.signedIn == 0 &&
                                      found->second.connections >= options_.maxConnectionsPerPeer)
    return refuse("already " + std::to_string(options_.maxConnectionsPerPeer) + " connections from it");
  if (clients_.size() >= cap_ && !makeRoom()) return refuse("already " + std::to_string(cap_) + " connections");

  GSocketConnection* connection = g_socket_connection_factory_create_connection(socket);
  auto client = std::make_shared<Client>();
  client->owner = this;
  client->id = ++nextId_;
  client->peer = peer;
  client->remote = key;
  client->silentSince = clock_->now();
  client->socket = socket;  // the accept's reference
  g_object_set_data_full(G_OBJECT(connection), "tarvex-accepted-client",
                         new GoneNote{std::weak_ptr<void>(client), g_main_context_ref_thread_default()},
                         [](gpointer note) { TlsAcceptorCallbacks::connectionFinalized(note); });
  clients_[client->id] = client;
  byRemote_[key] = client->id;
  ++peers_[peer].connections;
  armDeadline(client);
  client->unspoken = connection;  // the factory's reference
  client->firstBytes = g_socket_create_source(socket, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), nullptr);
  g_source_set_callback(client->firstBytes, G_SOURCE_FUNC(&TlsAcceptorCallbacks::firstBytesCame), client.get(), nullptr);
  g_source_attach(client->firstBytes, g_main_context_get_thread_default());
}

void TlsAcceptor::startHandshake(Client* client) {
  client->stopWaiting();
  GSocketConnection* connection = std::exchange(client->unspoken, nullptr);
  if (!connection) return;
  GError* error = nullptr;
  // No trust database: this server never asks for a client's certificate,
  // and the default one would load the system's whole trust store into
  // every connection (megabytes and tens of milliseconds each).
  auto* tls = static_cast<GIOStream*>(
      g_initable_new(g_tls_backend_get_server_connection_type(g_tls_backend_get_default()), nullptr, &error,
                     "base-io-stream", connection, "certificate", certificate_, "database", nullptr, nullptr));
  if (!tls) {
    AppLogger::debug(std::string("TLS unavailable for a client: ") + (error ? error->message : "unknown error"));
    g_clear_error(&error);
    g_socket_close(client->socket, nullptr);
    forget(client->id);
    g_object_unref(connection);
    return;
  }
  static const gchar* const protocols[] = {"http/1.1", nullptr};
  g_tls_connection_set_advertised_protocols(G_TLS_CONNECTION(tls), protocols);

  auto handshake = std::make_shared<Handshake>();
  handshake->client = clients_.at(client->id);
  handshake->connection = connection;
  handshake->tls = tls;
  client->handshake = handshake;
  g_tls_connection_handshake_async(G_TLS_CONNECTION(tls), G_PRIORITY_DEFAULT, handshake->cancellable,
                                   &TlsAcceptorCallbacks::handshakeDone, new std::shared_ptr<Handshake>(handshake));
}

void TlsAcceptor::handshakeEnded(const std::shared_ptr<Client>& client, const std::shared_ptr<Handshake>& handshake,
                                 bool succeeded) {
  client->handshake.reset();
  if (!succeeded) {
    g_socket_close(handshake->socket(), nullptr);
    forget(client->id);
    return;
  }
  client->stage = Stage::awaitingRequest;  // the deadline from the accept runs on
  client->silentSince = clock_->now();
  GSocketAddress* local = g_socket_connection_get_local_address(handshake->connection, nullptr);
  GSocketAddress* remote = g_socket_connection_get_remote_address(handshake->connection, nullptr);
  onAccepted_(handshake->tls, local, remote);
  if (local) g_object_unref(local);
  if (remote) g_object_unref(remote);
}

void TlsAcceptor::armDeadline(const std::shared_ptr<Client>& client) {
  std::weak_ptr<Client> weak = client;
  client->deadline = clock_->schedule(
      options_.requestDeadline,
      [weak] {
        auto late = weak.lock();
        if (!late || !late->owner) return;
        if (late->stage == Stage::handshake || late->stage == Stage::awaitingRequest)
          late->owner->cut(late, "sent no request in time");
      },
      false);
}

void TlsAcceptor::cut(const std::shared_ptr<Client>& client, const char* why) {
  AppLogger::debug("Dropping a client from " + client->peer + ": " + why);
  client->stopWaiting();
  if (client->handshake) {
    client->handshake->cut();
  } else {
    g_socket_shutdown(client->socket, TRUE, TRUE, nullptr);  // the HTTP layer reads its end and lets it go
  }
  forget(client->id);
}

void TlsAcceptor::forget(std::uint64_t id) {
  auto found = clients_.find(id);
  if (found == clients_.end()) return;
  std::shared_ptr<Client> client = found->second;
  clients_.erase(found);
  byRemote_.erase(client->remote);
  if (auto peer = peers_.find(client->peer); peer != peers_.end()) {
    --peer->second.connections;
    if (client->signedIn) --peer->second.signedIn;
    if (peer->second.connections == 0) peers_.erase(peer);
  }
  client->owner = nullptr;
  client->deadline.cancel();
  if (paused_ && listening_) {
    retry_.cancel();
    paused_ = false;
    watchListening();
  }
}

std::optional<int> TlsAcceptor::standingOf(const Client& client, Clock::TimePoint now) const {
  if (client.stage != Stage::handshake && client.stage != Stage::awaitingRequest) return std::nullopt;
  if (auto peer = peers_.find(client.peer); peer != peers_.end() && peer->second.signedIn > 0) return 5;
  if (client.stage == Stage::awaitingRequest && client.servedBefore) return 4;
  if (client.stage == Stage::handshake && !client.unspoken) return 3;
  // Silent since its accept, or since its handshake ended: a while, or only just.
  if (now - client.silentSince < options_.silenceAllowance) return 2;
  return client.unspoken ? 0 : 1;
}

bool TlsAcceptor::makeRoom() {
  // Bytes waiting on the socket (a handshake's first, a request after it)
  // are what the main loop has not come to yet: such a client speaks.
  const auto waitingToBeRead = [](const Client& client) {
    return (g_socket_condition_check(client.socket, G_IO_IN) & G_IO_IN) != 0;
  };
  const auto crowding = [this](const Client& client) {
    auto peer = peers_.find(client.peer);
    return peer == peers_.end() ? std::size_t{0} : peer->second.connections;
  };
  const Clock::TimePoint now = clock_->now();
  std::shared_ptr<Client> chosen;
  int chosenStanding = 6;
  std::size_t chosenCrowding = 0;
  // The least proved first; among equals the address holding the most places, then the oldest.
  const auto before = [&](int standing, std::size_t crowd) {
    return standing < chosenStanding || (standing == chosenStanding && crowd > chosenCrowding);
  };
  for (const auto& [id, client] : clients_) {  // oldest first
    std::optional<int> standing = standingOf(*client, now);
    if (!standing) continue;
    const std::size_t crowd = crowding(*client);
    if (!before(*standing, crowd)) continue;
    if (*standing <= 2 && waitingToBeRead(*client)) {
      standing = 3;
      if (!before(*standing, crowd)) continue;
    }
    chosen = client;
    chosenStanding = *standing;
    chosenCrowding = crowd;
  }
  if (!chosen) return false;
  cut(chosen, "a waiting connection that proved least makes room for a new one");
  return true;
}

std::shared_ptr<TlsAcceptor::Client> TlsAcceptor::clientAt(GSocketAddress* remote) const {
  auto found = byRemote_.find(remoteKeyOf(remote));
  if (found == byRemote_.end()) return nullptr;
  auto client = clients_.find(found->second);
  return client == clients_.end() ? nullptr : client->second;
}

std::size_t TlsAcceptor::handshakesUnderWay() const noexcept {
  return static_cast<std::size_t>(std::count_if(clients_.begin(), clients_.end(), [](const auto& entry) {
    return entry.second->handshake != nullptr;
  }));
}

void TlsAcceptor::requestRead(GSocketAddress* remote) {
  auto client = clientAt(remote);
  if (!client || client->stage == Stage::upgraded) return;
  client->stage = Stage::serving;
  client->servedBefore = true;
  client->deadline.cancel();
}

void TlsAcceptor::answerDone(GSocketAddress* remote) {
  auto client = clientAt(remote);
  if (!client || client->stage != Stage::serving) return;
  client->stage = Stage::awaitingRequest;
  armDeadline(client);
}

void TlsAcceptor::upgraded(GSocketAddress* remote) {
  auto client = clientAt(remote);
  if (!client) return;
  client->stage = Stage::upgraded;
  client->deadline.cancel();
}

void TlsAcceptor::signedIn(GSocketAddress* remote) {
  auto client = clientAt(remote);
  if (!client || client->signedIn) return;
  client->signedIn = true;
  ++peers_[client->peer].signedIn;
}

}  // namespace tarvex
