// SPDX-License-Identifier: MIT
#include "network/providers/sync_client_session.h"

#include <algorithm>
#include <utility>

#include "core/async/completion.h"
#include "core/async/main_context.h"
#include "core/errors/state_error.h"
#include "core/errors/timeout_error.h"
#include "core/l10n/app_exception.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/best_effort.h"
#include "core/utils/app_logger.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "network/client/remote_query_manager.h"
#include "network/client/replica_engine.h"
#include "network/providers/client_command_gateway.h"
#include "network/providers/replica_change_events.h"
#include "network/providers/server_discovery.h"
#include "network/providers/sync_inbound.h"

namespace tarvex {
namespace {

// Runs a client's connection to a sync server from connect to disconnect. connectNew builds the
// connection and the parts around it, then routes state reports to onConnectionState and messages
// to the inbound queue. A connected report after a drop starts handleAutoReconnected, which signs
// in with the kept credentials and asks for the missed changes, with syncInitialData as the
// fallback. A suspended coroutine can wake up to a different session, which is why several steps
// compare connection_ with their own copy after waiting. State changes go out through publish.
bool sameServer(const std::optional<ChosenSyncServer>& a, const std::optional<ChosenSyncServer>& b) {
  if (a.has_value() != b.has_value()) return false;
  // Both are empty or both are set here, so testing one is enough before the dereferences below.
  if (!a) return true;
  return a->url == b->url && a->name == b->name && a->certificateFingerprint == b->certificateFingerprint;
}

// Passes the outcome of loaded() on to the completer that loadedSettings waits on. Every exception
// is handed over, a cancellation included, so the waiter learns of it at once instead of at its
// deadline. The parameters are taken by value because this runs spawned, apart from its caller's
// frame.
Task<void> settleWithLoaded(std::shared_ptr<SyncSettingsNotifier> holder, Completer<SyncSettings> done) {
  try {
    auto loading = holder->loaded();
    SyncSettings settings = co_await std::move(loading);
    done.complete(std::move(settings));
  } catch (...) {
    done.fail(std::current_exception());
  }
}

// The type behind an exception_ptr can only be found by rethrowing it. The pointer must not be
// null; the one caller checks that first.
bool isTimeout(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const TimeoutError&) {
    return true;
  } catch (...) {
    return false;
  }
}

// Closes a connection on the way out of a session: a failure to close is only
// logged, a cancellation goes on.
Task<void> closeQuietly(std::shared_ptr<SyncClient> connection, const char* failureText) {
  try {
    auto closing = connection->disconnect();
    co_await std::move(closing);
  } catch (const OperationCancelled&) {
    throw;
  } catch (...) {
    logBestEffortFailure(failureText);
  }
}

// Overwritten before it goes, so that the text does not linger in freed memory.
void wipe(std::optional<std::string>& secret) {
  if (secret) std::fill(secret->begin(), secret->end(), '\0');
  secret.reset();
}

}  // namespace

bool SyncClientSession::operator==(const SyncClientSession& other) const {
  return sameServer(connectedServer, other.connectedServer) && state == other.state &&
         signInAgainRequired == other.signInAgainRequired;
}

// clock_ is chosen from the member options_, not from the parameter, which has been moved from by
// then. This relies on options_ being declared before clock_ in the class.
SyncClientNotifier::SyncClientNotifier(ProviderContainer& container, SyncClientOptions options)
    : Notifier(SyncClientSession{}),
      container_(container),
      options_(std::move(options)),
      clock_(options_.clock ? options_.clock : systemClock()) {}

SyncClientNotifier::~SyncClientNotifier() { dispose(); }

std::int64_t SyncClientNotifier::lastAppliedSequence() const {
  return inbound_ ? inbound_->lastAppliedSequence() : 0;
}

// ---- Connect ------------------------------------------------------------------------

Task<void> SyncClientNotifier::connect(ChosenSyncServer server) {
  auto self = shared_from_this();
  // A caller that arrives during another connect returns at once, without waiting for that connect
  // or learning its result.
  if (connectInProgress_) co_return;
  if (connection_) {
    if (!state().signInAgainRequired) co_return;
    auto ending = disconnect();  // the closed session whose re-sign-in was refused
    co_await std::move(ending);
    // Checked again because another connect may have started or finished while the old session was
    // being closed.
    if (connection_ || connectInProgress_) co_return;
  }
  auto connecting = connectNew(std::move(server));
  co_await std::move(connecting);
}

Task<void> SyncClientNotifier::connectNew(ChosenSyncServer server) {
  auto self = shared_from_this();
  // Set before the first suspension, so a second connect that comes in while this one waits is
  // turned away.
  connectInProgress_ = true;
  container_.read(serverDiscoveryProvider.notifier())->stopDiscovery();
  std::shared_ptr<AppDatabase> database = container_.read(databaseProvider);
  replica_ = std::make_shared<ClientDatabaseOperations>(database, clock_);

  // The error is carried out of the try block because a catch handler cannot co_await, and the
  // cleanup below has to wait for the connection to close.
  std::exception_ptr failure;
  try {
    auto loading = loadedSettings();
    const SyncSettings settings = co_await std::move(loading);
    std::string deviceId;
    if (settings.deviceId) {
      deviceId = *settings.deviceId;
    } else {
      auto creating = container_.read(syncSettingsProvider.notifier())->getOrCreateDeviceId();
      deviceId = co_await std::move(creating);
    }
    SyncClientConfig config;
    config.clientId = SyncClient::newClientId(*clock_);
    config.clientName = settings.clientName;
    config.deviceId = deviceId;
    config.locale = options_.locale ? options_.locale() : defaultLocaleName();
    config.serverUrl = server.url;
    config.certificateFingerprint = server.certificateFingerprint;
    connection_ = SyncClient::create(std::move(config), clock_);

    // The callbacks hold this object weakly: it owns the inbound handling, which is given the
    // hooks, so a strong reference would form a cycle and keep both alive.
    std::weak_ptr<SyncClientNotifier> weak = self;
    SyncInbound::Hooks hooks;
    hooks.requestSnapshotResync = [weak] {
      if (auto holder = weak.lock()) holder->requestSnapshotResync();
    };
    std::shared_ptr<const ReplicaChangeEvents> changes = container_.read(replicaChangeEventsProvider);
    hooks.refreshCarts = [changes] { changes->publishCartsChanged(); };
    hooks.imagesChanged = [changes](const std::string& entityType, const std::string& id) {
      changes->publishImagesChanged({entityType, id});
    };
    inbound_ = std::make_shared<SyncInbound>(connection_, database, replica_, clock_, std::move(hooks));
    std::weak_ptr<SyncClient> sending = connection_;
    gateway_ = ClientCommandGateway::create(
        connection_->messageStream(),
        [sending](const SyncMessageV2& message) {
          auto held = sending.lock();
          // A command sent after the connection has been released gets an error instead of
          // vanishing silently.
          if (!held) throw StateError("Not connected to server");
          held->sendCommandMessage(message);
        },
        clock_);
    queries_ = RemoteQueryManager::create(connection_, clock_);

    // Both listeners are attached before connect() is called, so reports and messages that come in
    // while the connection opens have somewhere to go.
    stateSubscription_ = connection_->stateStream().listen([weak](SyncClientState reported) {
      if (auto holder = weak.lock()) holder->onConnectionState(reported);
    });
    std::weak_ptr<SyncInbound> inbound = inbound_;
    messageSubscription_ = connection_->messageStream().listen([inbound](const SyncMessageV2& message) {
      if (auto handling = inbound.lock()) handling->enqueue(message);
    });

    // Must be set before opening: it tells onConnectionState to leave the first connected report
    // to this method. Otherwise that report would start a resynchronisation on a session that has
    // only just begun.
    initialConnectInProgress_ = true;
    AppLogger::debug("Provider: calling SyncClient.connect()");
    std::shared_ptr<SyncClient> connection = connection_;
    auto opening = connection->connect();
    co_await std::move(opening);
    AppLogger::debug("Provider: SyncClient.connect() completed successfully");

    auto persisting = persistAssignedDeviceName();
    co_await std::move(persisting);
    // Published after the device name step, so listeners see the connected state with its server
    // only once that has been tried. A fresh session value also clears signInAgainRequired.
    publish(SyncClientSession{.connectedServer = server, .state = SyncClientState::connected});
    startConnectivityWatcher();
  } catch (...) {
    failure = std::current_exception();
  }
  connectInProgress_ = false;
  if (!failure) co_return;

  AppLogger::error("Provider: SyncClient.connect() failed: " + errorText(failure));
  initialConnectInProgress_ = false;
  // The listeners go first, so that closing the failed connection cannot report a state that
  // replaces the error published below.
  cancelSubscriptions();
  // connection_ is emptied before the close is awaited. A new connect may begin in the meantime,
  // and this cleanup then touches only its own copy.
  std::shared_ptr<SyncClient> abandoned = std::exchange(connection_, nullptr);
  dropSessionParts();
  publish(SyncClientSession{.connectedServer = std::nullopt, .state = SyncClientState::error});
  restartDiscovery();
  if (abandoned) {
    try {
      auto closing = abandoned->disconnect();
      co_await std::move(closing);
    } catch (...) {
      logBestEffortFailure("Error disconnecting failed client");
    }
  }
  // Thrown last, so the caller gets the original error even when closing the connection failed
  // too.
  std::rethrow_exception(failure);
}

// Sets the load against a 10-second deadline on one completer. The load runs in scope_ and is not
// stopped by the deadline; only the wait for it ends.
Task<SyncSettings> SyncClientNotifier::loadedSettings() {
  Completer<SyncSettings> done;
  scope_.spawn(settleWithLoaded(container_.read(syncSettingsProvider.notifier()), done));
  Subscription deadline = clock_->schedule(
      kSettingsTimeout,
      [done] { done.fail(std::make_exception_ptr(TimeoutError("Timeout waiting for the sync settings"))); }, false);
  auto waiting = done.task();
  SyncSettings settings = co_await std::move(waiting);
  co_return settings;
}

Task<void> SyncClientNotifier::persistAssignedDeviceName() {
  std::shared_ptr<SyncClient> connection = connection_;
  // No assigned name, or an empty one, leaves the stored name as it is.
  if (!connection || !connection->assignedName() || connection->assignedName()->empty()) co_return;
  const std::string assigned = *connection->assignedName();
  try {
    auto holder = container_.read(syncSettingsProvider.notifier());
    auto loading = holder->loaded();
    const SyncSettings settings = co_await std::move(loading);
    // An unchanged name is not written again, since this runs on reconnections as well as on the
    // first connect.
    if (settings.clientName == assigned) co_return;
    auto storing = holder->setClientName(assigned);
    co_await std::move(storing);
  } catch (const OperationCancelled&) {
    throw;
  } catch (...) {
    // Failing to store the name does not end the session; connecting or resynchronising goes on.
    logBestEffortFailure("Could not persist assigned device name");
  }
}

// ---- Sign-in and the initial snapshot ------------------------------------------------

Task<Json> SyncClientNotifier::remoteLogin(std::string userName, std::string password) {
  auto self = shared_from_this();
  std::shared_ptr<SyncClient> connection = connection_;
  if (!connection) throw StateError("Sync client is not connected");
  // The password comes first and the user name second. Both are strings, so swapping them would
  // still compile.
  auto signingIn = connection->authRequest(password, userName);
  Json answer = co_await std::move(signingIn);
  // Reached only when the sign-in did not throw, so a refused attempt leaves earlier credentials
  // in place. The earlier password is overwritten before the new one replaces it.
  wipe(keptPassword_);
  keptUserName_ = userName;
  keptPassword_ = std::move(password);

  // The shape is checked before reading. An answer without a user object, or with a missing,
  // non-text or empty name, skips the naming step and is still returned to the caller.
  const Json user = answer.is_object() ? answer.value("user", Json()) : Json();
  if (user.is_object() && user.value("name", Json()).is_string() && !user["name"].get<std::string>().empty()) {
    const std::string name = user["name"].get<std::string>();
    try {
      auto holder = container_.read(syncSettingsProvider.notifier());
      auto loading = holder->loaded();
      const SyncSettings settings = co_await std::move(loading);
      // The user's name only fills a gap: a terminal already named "Bar" stays "Bar" whoever signs
      // in.
      if (!settings.clientName || settings.clientName->empty()) {
        auto storing = holder->setClientName(name);
        co_await std::move(storing);
      }
    } catch (const OperationCancelled&) {
      throw;
    } catch (...) {
      logBestEffortFailure("Could not store the signed-in user's name as the client name");
    }
  }
  co_return answer;
}

Task<void> SyncClientNotifier::syncInitialData() {
  auto self = shared_from_this();
  // Local copies keep both objects alive through the wait, even if disconnect clears the members
  // meanwhile.
  std::shared_ptr<SyncClient> connection = connection_;
  std::shared_ptr<SyncInbound> inbound = inbound_;
  if (!connection || !inbound || connection->state() != SyncClientState::connected)
    throw StateError(std::string(currentL10n()->sNoHayConexionConElServidor()));

  // The wait is registered before the request goes out, so an early answer already has a waiter.
  auto waiting = inbound->beginSnapshot();
  AppLogger::debug("Provider: requesting initial snapshot");
  try {
    inbound->snapshotRequested(connection->requestSnapshot());
  } catch (...) {
    // A request that cannot be sent fails the wait itself. The error then surfaces at the co_await
    // below and takes the same cleanup path as a timeout or a failed snapshot.
    inbound->failSnapshot(std::current_exception());
  }
  AppLogger::debug("Provider: waiting for snapshot (timeout 30s)");
  std::weak_ptr<SyncInbound> weak = inbound;
  Subscription deadline = clock_->schedule(
      kSnapshotTimeout,
      [weak] {
        if (auto held = weak.lock())
          held->failSnapshot(
              std::make_exception_ptr(TimeoutError(std::string(currentL10n()->sTimeoutEsperandoSnapshotDelServidor()))));
      },
      false);

  std::exception_ptr failure;
  try {
    co_await std::move(waiting);
    AppLogger::debug("Provider: initial snapshot applied");
  } catch (...) {
    failure = std::current_exception();
  }
  // The deadline is cancelled before endSnapshot, so that a late timer does not fail a snapshot
  // begun afterwards.
  deadline.cancel();
  inbound->endSnapshot();

  // The connection dropped and came back while the snapshot was awaited: the
  // new server session has not been signed in yet.
  if (std::exchange(reconnectedDuringSnapshot_, false) && connection_ == connection &&
      connection->state() == SyncClientState::connected)
    startResync();
  // Rethrown only after the snapshot has been ended and a postponed resynchronisation started, so
  // a failed snapshot does not hold either back.
  if (failure) std::rethrow_exception(failure);
}

// Called from the inbound handling's hook and after a failed or late delta. The request is dropped
// while disconnected or while a snapshot is already running; otherwise the work goes on in the
// background and the caller does not wait.
void SyncClientNotifier::requestSnapshotResync() {
  if (!connection_ || connection_->state() != SyncClientState::connected || !inbound_ ||
      inbound_->snapshotInProgress())
    return;
  scope_.spawn(resyncBySnapshot());
}

// Nobody awaits this run, so a failure is logged here instead of thrown. A cancellation still
// passes through.
Task<void> SyncClientNotifier::resyncBySnapshot() {
  try {
    auto syncing = syncInitialData();
    co_await std::move(syncing);
  } catch (const OperationCancelled&) {
    throw;
  } catch (...) {
    logBestEffortFailure("Snapshot resync failed", LogLevel::error);
  }
}

// ---- Reconnection --------------------------------------------------------------------

void SyncClientNotifier::onConnectionState(SyncClientState reported) {
  // Two connected reports are not handled as a reconnection here. During the first connect,
  // connectNew publishes the result itself. During a snapshot, the report is only remembered, and
  // syncInitialData starts the resynchronisation once the snapshot has ended.
  if (reported == SyncClientState::connected &&
      (initialConnectInProgress_ || (inbound_ && inbound_->snapshotInProgress()))) {
    if (!initialConnectInProgress_) reconnectedDuringSnapshot_ = true;
    // Cleared by the first connected report, so the next one, after a drop, counts as a
    // reconnection.
    initialConnectInProgress_ = false;
    return;
  }
  // The published state decides what counts as a reconnection: after connected, reconnecting,
  // connected, the last report starts a resynchronisation, while a repeated connected falls
  // through and is merely published again.
  if (reported == SyncClientState::connected && state().state != SyncClientState::connected) {
    startResync();
    return;
  }
  // What a resynchronisation still waits for (the sign-in answer, the delta)
  // went with the connection: the next one starts afresh.
  if (reported != SyncClientState::connected) stopResync();
  updateState(reported);
}

// Stops the previous run and gives the new one its own scope. The generation rises before the
// coroutine starts, so if run 4 is still unwinding when run 5 begins, run 4 sees 4 != 5 and leaves
// the shared state alone.
void SyncClientNotifier::startResync() {
  stopResync();
  resyncScope_ = std::make_unique<AsyncScope>();
  resyncScope_->spawn(handleAutoReconnected(++resyncGeneration_));
}

void SyncClientNotifier::stopResync() {
  if (resyncScope_) resyncScope_->requestStop();
}

Task<void> SyncClientNotifier::handleAutoReconnected(std::uint64_t generation) {
  auto self = shared_from_this();
  std::shared_ptr<SyncClient> connection = connection_;
  std::shared_ptr<SyncInbound> inbound = inbound_;
  if (!connection || !inbound) co_return;
  // A newer resynchronisation, or the end of the session, takes over from this one.
  const auto superseded = [this, generation, connection] {
    return generation != resyncGeneration_ || connection_ != connection;
  };
  AppLogger::debug("Provider: socket reconnected, resyncing session");
  // Listeners see reconnecting, not connected, until the sign-in and the delta are done, although
  // the socket is already up.
  updateState(SyncClientState::reconnecting);

  // Without kept credentials there is no user to sign in again, so the bare connection is reported
  // as usable and no delta is requested.
  if (!hasKeptCredentials()) {
    auto persisting = persistAssignedDeviceName();
    co_await std::move(persisting);
    updateState(SyncClientState::connected);
    AppLogger::debug("Provider: reconnected without stored credentials, skipping resync");
    co_return;
  }

  // Change events that arrive once signed in again wait for the delta: one
  // applied first, beyond the entries missed meanwhile, would move the cursor
  // past them and the delta would never bring them.
  auto waiting = inbound->beginDelta();
  // The inbound handling is shared by successive runs on the same connection. A superseded run
  // must not end the delta that its successor has begun.
  const auto endOwnDelta = [&] {
    if (!superseded()) inbound->endDelta();
  };
  std::exception_ptr failure;
  try {
    auto signingIn = connection->authRequest(*keptPassword_, *keptUserName_);
    co_await std::move(signingIn);
    if (superseded()) co_return;
    // Signed in again: the commands that timed out go first, under their own
    // ids, so the server's receipts answer any it had already stored.
    if (gateway_) gateway_->resendTimedOut();

    // Shared ownership lets the timer's callback write the flag without depending on this
    // coroutine's frame still existing.
    auto timedOut = std::make_shared<bool>(false);
    // Continues from what the replica already holds: if the last applied sequence is 120, then 120
    // is sent.
    connection->requestDelta(inbound->lastAppliedSequence());
    std::weak_ptr<SyncInbound> weak = inbound;
    Subscription deadline = clock_->schedule(
        kDeltaTimeout,
        [weak, timedOut] {
          *timedOut = true;
          // The timer completes the wait normally instead of failing it, so the flag is what tells
          // a late delta from one that arrived.
          if (auto held = weak.lock()) held->completeDelta();
        },
        false);
    bool deltaFailed = false;
    try {
      co_await std::move(waiting);
    } catch (const OperationCancelled&) {
      throw;
    } catch (...) {
      if (superseded()) co_return;
      AppLogger::error("Provider: applying delta after reconnect failed: " + errorText(std::current_exception()));
      deltaFailed = true;
    }
    deadline.cancel();
    if (superseded()) co_return;
    // The delta is ended before a snapshot is requested, so the two do not overlap.
    inbound->endDelta();
    if (*timedOut) AppLogger::warning("Delta after reconnect timed out");
    // The snapshot runs in the background, so connected can be published below before it has been
    // applied.
    if (deltaFailed || *timedOut) requestSnapshotResync();

    auto persisting = persistAssignedDeviceName();
    co_await std::move(persisting);
    if (superseded()) co_return;
    updateState(SyncClientState::connected);
    AppLogger::debug("Provider: resync after reconnect completed");
  } catch (const OperationCancelled&) {
    endOwnDelta();
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  // Past this point only a failure of the current run is left, and its delta is still open.
  if (!failure || superseded()) co_return;
  endOwnDelta();
  // The connection went while signing in: its next connection signs in again.
  if (connection->state() != SyncClientState::connected) co_return;
  // No answer is not a refusal: the session stays and signs in again.
  if (isTimeout(failure)) {
    AppLogger::warning("Provider: no answer while resyncing after reconnect, trying again: " + errorText(failure));
    std::weak_ptr<SyncClientNotifier> weak = self;
    // Posted instead of called, because startResync replaces the scope this coroutine is running
    // in. The conditions are checked when the callback runs, since the connection may have changed
    // by then.
    postToMain([weak, connection] {
      auto holder = weak.lock();
      if (holder && holder->connection_ == connection && connection->state() == SyncClientState::connected)
        holder->startResync();
    });
    co_return;
  }

  AppLogger::error("Provider: resync after reconnect failed: " + errorText(failure));
  // Spawned in scope_ and not in the resynchronisation's scope: closing the connection can report
  // a state that calls stopResync, which would cancel the closing itself.
  scope_.spawn(closeAfterRefusedSignIn(connection));
}

Task<void> SyncClientNotifier::closeAfterRefusedSignIn(std::shared_ptr<SyncClient> connection) {
  auto self = shared_from_this();
  auto closing = closeQuietly(connection, "Error disconnecting after the failed re-sign-in");
  co_await std::move(closing);
  // A disconnect may have ended the session during the close; its published state must then stand.
  if (connection_ != connection) co_return;
  // connection_ stays set although it is closed. With signInAgainRequired, that is how connect
  // recognises a dead session it has to tear down first.
  publish(SyncClientSession{
      .connectedServer = state().connectedServer, .state = SyncClientState::error, .signInAgainRequired = true});
}

Task<void> SyncClientNotifier::forceReconnect() {
  auto self = shared_from_this();
  std::shared_ptr<SyncClient> connection = connection_;
  if (!connection || connection->state() == SyncClientState::connected) co_return;
  AppLogger::debug("Provider: forceReconnect requested");
  auto reconnecting = connection->forceReconnect();
  co_await std::move(reconnecting);
}

// ---- The machine's network ------------------------------------------------------------

void SyncClientNotifier::startConnectivityWatcher() {
  // Replaces an earlier listener, so one network change does not force several reconnections.
  connectivitySubscription_.cancel();
  std::shared_ptr<NetworkConnectivity> source = container_.read(networkConnectivityProvider);
  std::weak_ptr<SyncClientNotifier> weak = weak_from_this();
  connectivitySubscription_ = source->changes().listen(
      [weak](const ConnectionKinds& kinds) {
        if (auto holder = weak.lock()) holder->onConnectivityChanged(kinds);
      },
      [](std::exception_ptr error) { AppLogger::warning("Error en connectivity watcher: " + errorText(error)); });
}

void SyncClientNotifier::onConnectivityChanged(const ConnectionKinds& kinds) {
  // One usable kind is enough: {ethernet} counts, while an empty set does not.
  const bool usable = std::any_of(kinds.begin(), kinds.end(), [](ConnectionKind kind) {
    return kind == ConnectionKind::wifi || kind == ConnectionKind::ethernet || kind == ConnectionKind::mobile ||
           kind == ConnectionKind::bluetooth;
  });
  if (!usable || !connection_ || connection_->state() == SyncClientState::connected) return;
  AppLogger::debug("Connectivity restored, forcing reconnect (state: " + toString(connection_->state()) + ")");
  scope_.spawn(forceReconnect());
}

// ---- The end of a session --------------------------------------------------------------

Task<void> SyncClientNotifier::disconnect() {
  auto self = shared_from_this();
  // Listening stops before the close, so the connection's own final reports neither change the
  // published state nor start a resynchronisation.
  cancelSubscriptions();
  stopResync();
  if (inbound_) inbound_->reset();
  initialConnectInProgress_ = false;
  reconnectedDuringSnapshot_ = false;
  std::shared_ptr<SyncClient> connection = connection_;
  if (connection) {
    auto closing = closeQuietly(connection, "Error disconnecting");
    co_await std::move(closing);
  }
  // After the wait, the members are cleared only if they still belong to the connection closed
  // here. With no connection at all both sides are null, and clearing is harmless.
  if (connection_ == connection) {
    connection_.reset();
    dropSessionParts();
  }
  forgetCredentials();
  publish(SyncClientSession{});
  restartDiscovery();
}

// Runs from the provider's dispose hook and again from the destructor, so it has to work on
// members that are already empty. It neither waits nor publishes, and it must not use
// shared_from_this(), which fails during destruction.
void SyncClientNotifier::dispose() {
  cancelSubscriptions();
  stopResync();
  if (connection_) connection_->dispose();
  connection_.reset();
  dropSessionParts();
  forgetCredentials();
  scope_.requestStop();
}

// ---- Helpers --------------------------------------------------------------------------

void SyncClientNotifier::updateState(SyncClientState next) {
  // Starts from the current session, so the server and signInAgainRequired are kept and only the
  // state changes.
  SyncClientSession session = state();
  session.state = next;
  publish(std::move(session));
}

void SyncClientNotifier::publish(SyncClientSession session) { setState(std::move(session)); }

void SyncClientNotifier::dropSessionParts() {
  if (gateway_) gateway_->dispose();
  gateway_.reset();
  queries_.reset();
  replica_.reset();
  // Reset before it is released, because a suspended syncInitialData or resynchronisation may hold
  // its own reference and keep the object alive.
  if (inbound_) inbound_->reset();
  inbound_.reset();
}

void SyncClientNotifier::cancelSubscriptions() {
  stateSubscription_.cancel();
  messageSubscription_.cancel();
  connectivitySubscription_.cancel();
}

void SyncClientNotifier::forgetCredentials() {
  wipe(keptUserName_);
  wipe(keptPassword_);
}

void SyncClientNotifier::restartDiscovery() {
  // The search runs in the background; callers go on without waiting for it.
  scope_.spawn(container_.read(serverDiscoveryProvider.notifier())->startDiscovery());
}

// The default options leave the clock and the locale null, which selects the system clock and the
// default locale name.
const Provider<SyncClientOptions> syncClientOptionsProvider([](Ref&) { return SyncClientOptions{}; },
                                                            {.name = "syncClientOptionsProvider"});

const NotifierProvider<SyncClientNotifier> syncClientProvider(
    [](Ref& ref) {
      auto holder = std::make_shared<SyncClientNotifier>(ref.container(), ref.read(syncClientOptionsProvider));
      // The dispose hook holds the object weakly, so the hook itself does not keep it alive.
      std::weak_ptr<SyncClientNotifier> held = holder;
      ref.onDispose([held] {
        if (auto h = held.lock()) h->dispose();
      });
      return holder;
    },
    {.name = "syncClientProvider"});

}  // namespace tarvex
