// SPDX-License-Identifier: MIT
#pragma once
// The server's side of accepting TLS clients: takes each connection from the
// listening socket, runs its TLS handshake asynchronously once the client has
// spoken (a silent client holds no thread of the TLS library) and hands the
// finished stream on; only then does the HTTP layer see it. It keeps every
// connection it accepted in view until the connection is gone:
//
// - A connection has `requestDeadline` from its accept until its request has
//   been read, and again after each answer while it waits for the next; when
//   it passes, the connection is cut. A client that connects and says
//   nothing, stalls in its handshake or sends half a request is dropped so.
//   A connection upgraded to a WebSocket leaves this rule (the session has
//   its own).
// - At most `maxConnectionsPerPeer` connections of one address that has no
//   signed-in session: a further one is closed at once. An address with a
//   signed-in session (a shop's terminals behind one router) has no bound of
//   its own.
// - At most `maxConnections` in all: a further one takes the place of one
//   still waiting for its request, the one that has proved least first: one
//   from which nothing has come (no byte yet, nor waiting to be read) for
//   `silenceAllowance` since its accept; one silent that long since its
//   handshake ended; one silent for less (a terminal's next bytes may be on
//   their way); one in its handshake; one kept alive since an answer; last,
//   one of an address with a signed-in session. Among equals the one whose
//   address holds the most connections goes first (a flood's addresses hold
//   many, a terminal's few), then the oldest. With none waiting, the
//   newcomer is closed.
// - Accepting stops when the process runs out of descriptors and resumes
//   when a connection goes or after `acceptRetry`, so a flood never leaves
//   the rest of the program without descriptors.
// - Every accepted socket sends without delay (TCP_NODELAY): an answer made
//   of several small writes is not held back for the peer's acknowledgement.
//
// A handshake never holds the main loop: stop() (and the destructor) cut the
// ones under way at once, by cancelling them and shutting their sockets down,
// without waiting for their peers.
//
// Main loop only.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "core/async/clock.h"
#include "core/streams/subscription.h"

typedef struct _GIOStream GIOStream;
typedef struct _GSocket GSocket;
typedef struct _GSocketAddress GSocketAddress;
typedef struct _GSource GSource;
typedef struct _GTlsCertificate GTlsCertificate;

namespace tarvex {

class TlsAcceptor {
 public:
  struct Options {
    Clock::Duration requestDeadline = std::chrono::seconds(10);
    std::size_t maxConnections = 256;
    std::size_t maxConnectionsPerPeer = 32;
    /// How long a connection may be silent, after its accept or its handshake, and still count as about to speak.
    Clock::Duration silenceAllowance = std::chrono::seconds(1);
    Clock::Duration acceptRetry = std::chrono::seconds(1);
  };

  /// A client whose handshake succeeded: its TLS stream and addresses (borrowed for the call).
  using OnAccepted = std::function<void(GIOStream* tls, GSocketAddress* local, GSocketAddress* remote)>;

  /// Accepts from `listening` (bound and listening; a reference is taken) at
  /// once. @throw std::runtime_error when the socket cannot be used.
  TlsAcceptor(GSocket* listening, GTlsCertificate* certificate, std::shared_ptr<Clock> clock, Options options,
              OnAccepted onAccepted);
  /// stop().
  ~TlsAcceptor();
  TlsAcceptor(const TlsAcceptor&) = delete;
  TlsAcceptor& operator=(const TlsAcceptor&) = delete;

  /// Stops accepting (the listening socket is released) and cuts every
  /// handshake under way; nothing is handed on afterwards. Idempotent.
  void stop();

  /// What the HTTP layer tells of a connection, named by its remote address
  /// as handed on: its request has been read (its deadline ends), its answer
  /// is done (a kept-alive connection waits under the deadline again), it
  /// became a WebSocket (no deadline of ours from now on). Unknown ones are
  /// ignored.
  void requestRead(GSocketAddress* remote);
  void answerDone(GSocketAddress* remote);
  void upgraded(GSocketAddress* remote);
  /// The WebSocket of the connection signed in: it and the rest of its
  /// address leave the per-address bound and are cut last.
  void signedIn(GSocketAddress* remote);

  /// Connections accepted and not yet gone, handshakes included.
  std::size_t connectionCount() const noexcept { return clients_.size(); }
  /// Handshakes started and not yet ended (a client that has not spoken yet has none).
  std::size_t handshakesUnderWay() const noexcept;
  /// Whether accepting waits for descriptors to come back.
  bool acceptPaused() const noexcept { return paused_; }
  /// The cap on connections in all, after the descriptor limit's share.
  std::size_t connectionCap() const noexcept { return cap_; }

 private:
  friend struct TlsAcceptorCallbacks;
  struct Client;
  struct Handshake;
  enum class Stage { handshake, awaitingRequest, serving, upgraded };
  struct Peer {
    std::size_t connections = 0;
    std::size_t signedIn = 0;
  };

  void watchListening();
  void acceptPending();
  void pauseAccepting();
  void admit(GSocket* socket);
  void startHandshake(Client* client);
  void handshakeEnded(const std::shared_ptr<Client>& client, const std::shared_ptr<Handshake>& handshake,
                      bool succeeded);
  void armDeadline(const std::shared_ptr<Client>& client);
  void cut(const std::shared_ptr<Client>& client, const char* why);
  void forget(std::uint64_t id);
  std::shared_ptr<Client> clientAt(GSocketAddress* remote) const;
  /// How little a waiting connection has proved (0 least); none for one being served or upgraded.
  std::optional<int> standingOf(const Client& client, Clock::TimePoint now) const;
  bool makeRoom();

  GSocket* listening_ = nullptr;
  GSource* watch_ = nullptr;
  GTlsCertificate* certificate_ = nullptr;
  std::shared_ptr<Clock> clock_;
  Options options_;
  std::size_t cap_ = 0;
  OnAccepted onAccepted_;
  bool paused_ = false;
  Subscription retry_;
  std::uint64_t nextId_ = 0;
  /// By accept order: the first one is the oldest.
  std::map<std::uint64_t, std::shared_ptr<Client>> clients_;
  /// Remote "address:port" to the client's id.
  std::unordered_map<std::string, std::uint64_t> byRemote_;
  /// Each address's connections.
  std::unordered_map<std::string, Peer> peers_;
};

}  // namespace tarvex
