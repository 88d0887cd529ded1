// SPDX-License-Identifier: MIT
#pragma once
// A client terminal's session with the sync server: it connects to the
// server the user chose (its address and pinned certificate), signs users in
// through it, loads the server's data into the local replica, brings the
// replica up to date again after the connection has come back by itself
// (signing in again, then a delta, or a full snapshot when the delta fails
// or takes too long), and publishes {connectedServer, state} for the screens.
//
// It owns, for one session (a successful connect until disconnect), the
// connection, the replica engine and the inbound handling (sync_inbound.h),
// and watches the machine's network meanwhile: when a connection comes up
// while the session's connection is down, it tries again at once instead of
// waiting out the back-off.
// The signed-in user's password is kept in memory only, to sign in again
// after a reconnection; it is never stored or logged and disconnect forgets it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/async/clock.h"
#include "core/async/spawn.h"
#include "core/async/task.h"
#include "core/providers/notifier.h"
#include "core/providers/provider.h"
#include "core/streams/subscription.h"
#include "core/platform/network_connectivity.h"
#include "core/values/value_type.h"
#include "network/client/sync_client_connection.h"
#include "network/client/sync_client_state.h"
#include "network/providers/sync_settings.h"

namespace tarvex {

class AppDatabase;
class ClientCommandGateway;
class ClientDatabaseOperations;
class RemoteQueryManager;
class SyncInbound;

/// What the session holder publishes.
struct SyncClientSession {
  /// The server of the session; none while no session exists.
  std::optional<ChosenSyncServer> connectedServer;
  SyncClientState state = SyncClientState::disconnected;
  /// The server refused the sign-in again after a reconnection (the user's
  /// password changed, the user was removed): the connection is closed and
  /// stays closed. The way out is a sign-out (disconnect) or a new connect,
  /// followed by a sign-in.
  bool signInAgainRequired = false;

  bool operator==(const SyncClientSession& other) const;
};

/// Where the holder's time and its device language come from; tests override it.
struct SyncClientOptions {
  /// Null: systemClock().
  std::shared_ptr<Clock> clock;
  /// The device's effective language sent in the hello; null: defaultLocaleName().
  std::function<std::string()> locale;
};

extern const Provider<SyncClientOptions> syncClientOptionsProvider;

class SyncClientNotifier : public Notifier<SyncClientSession>,
                           public std::enable_shared_from_this<SyncClientNotifier> {
 public:
  static constexpr Clock::Duration kSettingsTimeout = std::chrono::seconds(10);
  static constexpr Clock::Duration kSnapshotTimeout = std::chrono::seconds(30);
  static constexpr Clock::Duration kDeltaTimeout = std::chrono::seconds(30);

  /// Reads the database, the sync settings and discovery from `container` at each connect.
  SyncClientNotifier(ProviderContainer& container, SyncClientOptions options);
  ~SyncClientNotifier() override;

  /// Stops discovery, builds the replica engine and the connection and
  /// connects (port check, pinned TLS, hello); publishes (server, connected).
  /// Does nothing while a session exists, unless the session's re-sign-in was
  /// refused: that dead session is torn down and a new one is made. On failure
  /// nothing is left behind, (none, error) is published, discovery runs again
  /// and the error is raised unchanged.
  Task<void> connect(ChosenSyncServer server);
  /// Ends the session: the connection closed, the credentials and the
  /// sequence forgotten, (none, disconnected) published, discovery started again.
  Task<void> disconnect();
  /// An immediate reconnection attempt when the connection is not connected.
  Task<void> forceReconnect();
  /// Signs in through the server; the answer's payload. The credentials are
  /// kept only after a successful answer.
  /// @throw StateError "Sync client is not connected"; the sign-in's error unchanged.
  Task<Json> remoteLogin(std::string userName, std::string password);
  /// Requests the full snapshot and waits (30 s) until it has been applied.
  /// @throw StateError "No hay conexión con el servidor"; TimeoutError
  /// "Timeout esperando snapshot del servidor"; the snapshot's error.
  Task<void> syncInitialData();
  /// Closes everything at once (the container's end).
  void dispose();

  /// The session's connection; null while no session exists. The live-query
  /// manager keeps one per connection.
  std::shared_ptr<SyncClient> connection() const { return connection_; }
  /// The session's replica engine; null while no session exists.
  std::shared_ptr<ClientDatabaseOperations> replica() const { return replica_; }
  /// The session's inbound handling; null while no session exists.
  std::shared_ptr<SyncInbound> inbound() const { return inbound_; }
  /// The session's command gateway and live queries: one each per connection
  /// object, kept across its reconnections; none without a connection.
  std::shared_ptr<ClientCommandGateway> commandGateway() const { return gateway_; }
  std::shared_ptr<RemoteQueryManager> queryManager() const { return queries_; }
  /// The highest change-log sequence applied to the replica (0 without a session).
  std::int64_t lastAppliedSequence() const;
  /// Whether credentials are kept for signing in again (never the values).
  bool hasKeptCredentials() const noexcept { return keptUserName_.has_value() && keptPassword_.has_value(); }

 private:
  Task<void> connectNew(ChosenSyncServer server);
  Task<SyncSettings> loadedSettings();
  Task<void> persistAssignedDeviceName();
  void startResync();
  void stopResync();
  Task<void> handleAutoReconnected(std::uint64_t generation);
  Task<void> closeAfterRefusedSignIn(std::shared_ptr<SyncClient> connection);
  Task<void> resyncBySnapshot();
  void requestSnapshotResync();
  void onConnectionState(SyncClientState state);
  void startConnectivityWatcher();
  void onConnectivityChanged(const ConnectionKinds& kinds);
  void updateState(SyncClientState state);
  void publish(SyncClientSession session);
  void cancelSubscriptions();
  void dropSessionParts();
  void forgetCredentials();
  void restartDiscovery();

  ProviderContainer& container_;
  SyncClientOptions options_;
  std::shared_ptr<Clock> clock_;

  std::shared_ptr<SyncClient> connection_;
  std::shared_ptr<ClientDatabaseOperations> replica_;
  std::shared_ptr<SyncInbound> inbound_;
  std::shared_ptr<ClientCommandGateway> gateway_;
  std::shared_ptr<RemoteQueryManager> queries_;
  // Where the command gateway and the live-query manager join the session:
  // both listen to connection()->messageStream() and send through connection().
  Subscription stateSubscription_;
  Subscription messageSubscription_;
  Subscription connectivitySubscription_;
  bool connectInProgress_ = false;       // a connect is under way (guards a second one)
  bool initialConnectInProgress_ = false;
  bool reconnectedDuringSnapshot_ = false;
  std::optional<std::string> keptUserName_;
  std::optional<std::string> keptPassword_;
  // The resynchronisation after a reconnection: one at a time, stopped when
  // its connection goes; the generation tells a newer one from an older one.
  std::unique_ptr<AsyncScope> resyncScope_;
  std::uint64_t resyncGeneration_ = 0;
  AsyncScope scope_;  // last: resynchronisations stop before the rest goes
};

/// The process's session holder; kept alive, disposed with its container.
extern const NotifierProvider<SyncClientNotifier> syncClientProvider;

}  // namespace tarvex
