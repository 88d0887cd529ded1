// SPDX-License-Identifier: MIT
#pragma once
// The server dashboard's state: the held server's record and clients, the
// device's server name, the values read once when the dashboard opens (its
// addresses, the program's version, the database's size) and the current
// time, which advances every second while the server runs so that the
// uptime moves.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/async/clock.h"
#include "core/async/spawn.h"
#include "core/async/task.h"
#include "core/providers/notifier.h"
#include "core/streams/subscription.h"
#include "network/providers/sync_server.h"
#include "network/sync/client_info.h"

namespace tarvex {

class ProviderContainer;

struct ServerDashboardState {
  SyncServerState server;
  /// None while the settings load.
  std::optional<std::string> localServerName;
  bool settingsLoaded = false;
  /// None while loading.
  std::optional<std::vector<std::string>> addresses;
  std::optional<std::string> version;
  std::optional<std::string> databaseSize;
  /// The held server's certificate fingerprint, which clients compare before
  /// their first connection; none while no server is held.
  std::optional<std::string> certificateFingerprint;
  std::vector<ClientInfo> clients;
  Clock::TimePoint now{};

  bool operator==(const ServerDashboardState&) const = default;
};

/// Where the values read once come from; tests replace them.
struct ServerDashboardSources {
  /// The machine's addresses; null: its IPv4 interfaces without loopback
  /// and link-local ones.
  std::function<std::vector<std::string>()> addresses;
  /// Null: the package's version "+" build number.
  std::function<std::string()> version;
  /// Null: the size of the database file.
  std::function<std::string()> databaseSize;
};

/// The uptime row's text: the running time, or "—".
std::string dashboardUptimeText(const ServerDashboardState& state);

class ServerDashboardNotifier : public Notifier<ServerDashboardState>,
                                public std::enable_shared_from_this<ServerDashboardNotifier> {
 public:
  static constexpr std::int64_t kMaxClients = 20;

  ServerDashboardNotifier(ProviderContainer& container, std::shared_ptr<Clock> clock,
                          ServerDashboardSources sources = {});
  ~ServerDashboardNotifier() override;

  /// A server serves only in server mode: the mode is switched (and the
  /// repositories rebuilt for it) before the start; when the start fails
  /// the device goes back to the mode it had and the error is raised.
  Task<void> startServer();
  Task<void> restartServer();
  Task<void> stopServer();
  Task<void> disconnectClient(std::string connectionId);
  /// Stores the name trimmed (blanks only: an empty name).
  Task<void> saveServerName(std::string name);

 private:
  void onServer(const SyncServerState& server);
  void followClients();
  void update(const std::function<void(ServerDashboardState&)>& change);

  ProviderContainer& container_;
  std::shared_ptr<Clock> clock_;
  Subscription serverWatch_;
  Subscription settingsWatch_;
  Subscription clientsWatch_;
  Subscription tick_;
  bool clientsFollowed_ = false;
};

/// Starts the sync server in server mode, as the dashboard and the
/// access-point card do (see ServerDashboardNotifier::startServer).
Task<void> startSyncServerInServerMode(ProviderContainer& container);

}  // namespace tarvex
