// SPDX-License-Identifier: MIT
#include "network/providers/sync_server.h"

#include <utility>

#include "data/providers/database_providers.h"
#include "network/providers/sync_settings.h"
#include "network/sync/sync_operation_mode.h"

namespace tarvex {

// One call's place in the queue of starts and stops: it waits for the call
// before it, and whoever comes next waits for it, however it ends.
class SyncServer::Turn {
 public:
  // Takes the former tail as previous_ and leaves a new completer as the tail, which mine_ shares.
  // The order of the member declarations matters: previous_ must be initialised first, because
  // mine_ copies what the exchange put into last.
  explicit Turn(Completer<void>& last) : previous_(std::exchange(last, Completer<void>())), mine_(last) {}
  // Runs when the coroutine's frame unwinds, on an exception as well, so a failed start cannot
  // block the calls behind it.
  ~Turn() { mine_.complete(); }
  Turn(const Turn&) = delete;
  Turn& operator=(const Turn&) = delete;

  Task<void> previousEnded() const { return previous_.task(); }

 private:
  Completer<void> previous_;
  Completer<void> mine_;
};

SyncServer::SyncServer(ProviderContainer& container, SyncServerOptions options)
    : Notifier(SyncServerState{}), container_(container), options_(std::move(options)) {
  // The first call waits for this completer like any other; left open, it would wait forever.
  lastTurn_.complete();
}

SyncServer::~SyncServer() { dispose(); }

Task<void> SyncServer::start() { return inTurn(false, true); }

Task<void> SyncServer::stop() { return inTurn(true, false); }

// Both halves run in a single turn, so no other start or stop can come between them. If the stop
// throws, the start is skipped.
Task<void> SyncServer::restart() { return inTurn(true, true); }

Task<void> SyncServer::inTurn(bool stopping, bool starting) {
  // Declared before the turn and hence destroyed after it: the server outlives the moment its turn
  // ends.
  auto self = shared_from_this();
  Turn turn(lastTurn_);
  auto waiting = turn.previousEnded();
  co_await std::move(waiting);
  if (stopping) {
    auto stopped = stopHeld();
    co_await std::move(stopped);
  }
  if (starting) {
    auto started = startHeld();
    co_await std::move(started);
  }
}

Task<void> SyncServer::startHeld() {
  // The server serves only in server mode.
  container_.read(syncModeProvider.notifier())->setServerMode();
  std::shared_ptr<AppDatabase> database = container_.read(databaseProvider);
  auto settingsHolder = container_.read(syncSettingsProvider.notifier());
  // The settings are awaited first because the server's name, used for the listener and the
  // announcement, comes from them.
  auto loading = settingsHolder->loaded();
  const SyncSettings settings = co_await std::move(loading);

  // Port sharing would let a second listener start beside a held one.
  if (webSocket_ || announcement_) {
    auto stopping = stopHeld();
    co_await std::move(stopping);
  }
  try {
    webSocket_ = std::make_shared<WebSocketServer>(
        database, [this](const std::string&) { update(); }, [this](const std::string&) { update(); },
        settings.localServerName, options_.webSocket);
    auto starting = webSocket_->start();
    co_await std::move(starting);
    // The announcement starts only once the listener has started, so clients are not told of a
    // server that failed to come up.
    announcement_ = std::make_unique<ServerAnnouncementService>(options_.announcement);
    announcement_->start(settings.localServerName);
  } catch (...) {
    // Half a server is no server: the listener goes, the port is free again.
    dispose();
    setState(SyncServerState{});
    throw;
  }
  update();
}

Task<void> SyncServer::stopHeld() {
  // The local reference keeps the server alive through the suspension, even if dispose() clears
  // webSocket_ meanwhile.
  std::shared_ptr<WebSocketServer> server = webSocket_;
  std::exception_ptr failure;
  if (server) {
    try {
      auto stopping = server->stop();
      co_await std::move(stopping);
    } catch (...) {
      // The error is kept until the members are released and the stopped state is published, then
      // rethrown. A failed stop therefore still leaves nothing held.
      failure = std::current_exception();
    }
  }
  dispose();
  setState(SyncServerState{});
  if (failure) std::rethrow_exception(failure);
}

// May be called repeatedly and with nothing running, since both pointers are cleared. It publishes
// no state; startHeld() and stopHeld() do that after calling it.
void SyncServer::dispose() {
  if (webSocket_) webSocket_->dispose();
  webSocket_.reset();
  if (announcement_) announcement_->stop();
  announcement_.reset();
}

// A server that is held but not running is published as the default state, without figures.
void SyncServer::update() {
  if (!webSocket_ || !webSocket_->isRunning()) {
    setState(SyncServerState{});
    return;
  }
  setState(SyncServerState{.isRunning = true,
                           .clientCount = static_cast<std::int64_t>(webSocket_->clientCount()),
                           .startTime = webSocket_->startTime(),
                           .totalOperations = webSocket_->totalOperations(),
                           .bytesSent = webSocket_->bytesSent(),
                           .bytesReceived = webSocket_->bytesReceived()});
}

std::optional<int> SyncServer::port() const {
  if (!webSocket_) return std::nullopt;
  return webSocket_->port();
}

std::optional<std::string> SyncServer::certificateFingerprint() const {
  if (!webSocket_) return std::nullopt;
  return webSocket_->certificateFingerprint();
}

std::vector<ClientInfo> SyncServer::currentClients() const {
  return webSocket_ ? webSocket_->currentClients() : std::vector<ClientInfo>{};
}

std::optional<Stream<std::vector<ClientInfo>>> SyncServer::clientsStream() const {
  if (!webSocket_) return std::nullopt;
  return webSocket_->clientsStream();
}

// Does not take a turn in the queue of starts and stops, so the server is held locally in case a
// stop runs while it waits. Without a server it does nothing.
Task<void> SyncServer::disconnectClient(std::string connectionId) {
  auto self = shared_from_this();
  std::shared_ptr<WebSocketServer> server = webSocket_;
  if (!server) co_return;
  auto disconnecting = server->disconnectClient(std::move(connectionId));
  co_await std::move(disconnecting);
}

// Without a server the changes are dropped here, not kept for a later start.
void SyncServer::broadcastCommittedChanges(const std::vector<CommittedChange>& changes) {
  if (webSocket_) webSocket_->broadcastCommittedChanges(changes);
}

const Provider<SyncServerOptions> syncServerOptionsProvider([](Ref&) { return SyncServerOptions{}; },
                                                            {.name = "syncServerOptionsProvider"});

const NotifierProvider<SyncServer> syncServerProvider(
    [](Ref& ref) {
      auto server = std::make_shared<SyncServer>(ref.container(), ref.read(syncServerOptionsProvider));
      // The dispose callback holds the server weakly, so registering it does not prolong the
      // server's life.
      std::weak_ptr<SyncServer> held = server;
      ref.onDispose([held] {
        if (auto s = held.lock()) s->dispose();
      });
      return server;
    },
    {.name = "syncServerProvider"});

}  // namespace tarvex
