// SPDX-License-Identifier: MIT
#include "presentation/sync/server_dashboard_state.h"

#include <filesystem>
#include <utility>

#include "core/async/cancellation.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/best_effort.h"
#include "core/platform/network_interfaces.h"
#include "core/platform/package_info.h"
#include "core/providers/provider_container.h"
#include "core/utils/trim.h"
#include "core/utils/app_logger.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "network/providers/sync_settings.h"
#include "network/sync/sync_operation_mode.h"
#include "presentation/sync/server_dashboard_format.h"
#include "repositories/frame/flush_repository_layer.h"

namespace tarvex {
namespace {

// Builds the server dashboard's state and keeps it current. The constructor reads the fixed values
// once, then listens to the settings and server providers. Their callbacks, the one-second tick
// and the client stream go through update(), which publishes a changed copy of the state.
// onServer() drives the rest: it renews the tick when needed and has followClients() take up or
// drop the client subscription. The commands pass their work to the providers' notifiers and do
// not write the state themselves.
std::vector<std::string> machineAddresses() {
  std::vector<std::string> addresses;
  try {
    for (const Ipv4InterfaceAddress& address : listIpv4InterfaceAddresses())
      if (!address.loopback && !address.linkLocal) addresses.push_back(address.address);
  } catch (const std::exception&) {
    logBestEffortFailure("Error getting local IPs");
  }
  return addresses;
}

// Version and build number are joined by "+", as in "1.2.0+34". A failure is logged and gives the
// localized unknown text, so the dashboard still opens.
std::string versionText() {
  try {
    const PackageInfo info = packageInfo();
    return info.version + "+" + info.buildNumber;
  } catch (const std::exception&) {
    logBestEffortFailure("Error getting package info", LogLevel::warning);
    return std::string(currentL10n()->sDesconocida());
  }
}

std::string databaseSizeText(ProviderContainer& container) {
  try {
    const std::filesystem::path file = container.read(databaseProvider)->path();
    std::error_code missing;
    const auto size = std::filesystem::file_size(file, missing);
    // The error_code overload reports a file that cannot be measured without throwing, so this
    // case gives "N/A" with no log entry; exceptions from the lines above are logged below.
    if (missing) return "N/A";
    return formatDashboardBytes(static_cast<std::int64_t>(size));
  } catch (const std::exception&) {
    logBestEffortFailure("Error getting DB size", LogLevel::warning);
    return "N/A";
  }
}

}  // namespace

// Measures against `state.now`, not the clock, so the text moves when the tick updates the state.
// A start at 10,000 ms and a now of 75,400 ms give 65 whole seconds, "1m 5s".
std::string dashboardUptimeText(const ServerDashboardState& state) {
  if (!state.server.isRunning || !state.server.startTime) return "—";
  const std::int64_t nowMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(state.now.time_since_epoch()).count();
  return formatDashboardDuration(
      std::chrono::seconds((nowMs - state.server.startTime->millisecondsSinceEpoch()) / 1000));
}

// A null `clock` selects the system clock. The parameter may have been moved from by the time the
// body runs, so the body uses `clock_`.
ServerDashboardNotifier::ServerDashboardNotifier(ProviderContainer& container, std::shared_ptr<Clock> clock,
                                                 ServerDashboardSources sources)
    : Notifier(ServerDashboardState{}), container_(container), clock_(clock ? std::move(clock) : systemClock()) {
  const auto l10n = currentL10n();
  ServerDashboardState first;
  first.now = clock_->now();
  // machineAddresses() returns an empty list when the lookup throws; dashboardAddresses() turns
  // that into the unknown text.
  first.addresses = dashboardAddresses(*l10n, sources.addresses ? sources.addresses() : machineAddresses());
  first.version = sources.version ? sources.version() : versionText();
  first.databaseSize = sources.databaseSize ? sources.databaseSize() : databaseSizeText(container_);
  // Set before the listeners below are added: their callbacks copy the current state and change a
  // few fields, and a later setState of `first` would overwrite what they wrote.
  setState(std::move(first));

  settingsWatch_ = container_.listen(
      syncSettingsProvider,
      [this](const AsyncValue<SyncSettings>& settings) {
        const SyncSettings* loaded = settings.valueOrNull();
        update([&](auto& s) {
          s.settingsLoaded = loaded != nullptr;
          s.localServerName = loaded ? loaded->localServerName : std::nullopt;
        });
      },
      {}, true);
  serverWatch_ = container_.listen(
      syncServerProvider, [this](const SyncServerState& server) { onServer(server); }, {}, true);
}

ServerDashboardNotifier::~ServerDashboardNotifier() = default;

// `change` works on a copy of the current state, so fields it leaves alone carry over.
void ServerDashboardNotifier::update(const std::function<void(ServerDashboardState&)>& change) {
  ServerDashboardState next = state();
  change(next);
  setState(std::move(next));
}

void ServerDashboardNotifier::onServer(const SyncServerState& server) {
  // Compared before update() stores the new record; afterwards both sides would be equal and the
  // tick would never be renewed.
  const bool timerChanges = server.isRunning != state().server.isRunning || server.startTime != state().server.startTime;
  auto holder = container_.read(syncServerProvider.notifier());
  update([&](auto& s) {
    s.server = server;
    s.now = clock_->now();
    s.certificateFingerprint = holder->certificateFingerprint();
    if (!server.isRunning) s.clients.clear();
  });
  // Other changes to the record leave the running tick alone, so they do not shift its one-second
  // rhythm. A stopped server, or one without a start time, gets no new tick.
  if (timerChanges) {
    tick_.cancel();
    if (server.isRunning && server.startTime)
      tick_ = clock_->schedule(
          std::chrono::seconds(1), [this] { update([&](auto& s) { s.now = clock_->now(); }); }, true);
  }
  followClients();
}

// Takes up the client stream once per run of the server. It is called after each server change,
// and `clientsFollowed_` keeps repeated calls from subscribing again; a stop or an absent stream
// resets the flag so that the next run subscribes anew.
void ServerDashboardNotifier::followClients() {
  auto holder = container_.read(syncServerProvider.notifier());
  auto stream = holder->clientsStream();
  if (!stream || !state().server.isRunning) {
    clientsWatch_.cancel();
    clientsFollowed_ = false;
    return;
  }
  if (clientsFollowed_) return;
  clientsFollowed_ = true;
  // The list as it stands now is taken first, so clients already connected show without waiting
  // for the stream's next event.
  update([&](auto& s) { s.clients = holder->currentClients(); });
  clientsWatch_ = stream->listen([this](const std::vector<ClientInfo>& clients) {
    update([&](auto& s) { s.clients = clients; });
  });
}

Task<void> startSyncServerInServerMode(ProviderContainer& container) {
  auto mode = container.read(syncModeProvider.notifier());
  // Remembered so that a failed start can restore it. When the device is already in server mode,
  // neither the switch nor the way back below runs.
  const SyncOperationMode before = mode->state();
  if (before != SyncOperationMode::server) {
    mode->setServerMode();
    flushRepositoryLayer(container);
  }
  std::exception_ptr failure;
  try {
    auto start = container.read(syncServerProvider.notifier())->start();
    co_await std::move(start);
  } catch (const OperationCancelled&) {
    // A cancellation leaves here, ahead of the way back below, so the mode stays as set above.
    throw;
  } catch (...) {
    // Kept rather than raised at once, so that the earlier mode is restored and the repository
    // layer flushed before the caller sees the error.
    failure = std::current_exception();
  }
  if (!failure) co_return;
  if (before != SyncOperationMode::server) {
    if (before == SyncOperationMode::client) mode->setClientMode();
    else mode->setLocalMode();
    flushRepositoryLayer(container);
  }
  std::rethrow_exception(failure);
}

Task<void> ServerDashboardNotifier::startServer() {
  auto start = startSyncServerInServerMode(container_);
  co_await std::move(start);
}

// Unlike startServer(), this leaves the operation mode untouched.
Task<void> ServerDashboardNotifier::restartServer() {
  auto restart = container_.read(syncServerProvider.notifier())->restart();
  co_await std::move(restart);
}

Task<void> ServerDashboardNotifier::stopServer() {
  auto stop = container_.read(syncServerProvider.notifier())->stop();
  co_await std::move(stop);
}

Task<void> ServerDashboardNotifier::disconnectClient(std::string connectionId) {
  auto disconnect = container_.read(syncServerProvider.notifier())->disconnectClient(std::move(connectionId));
  co_await std::move(disconnect);
}

// The state's `localServerName` is not set here; it is filled by the settings listener from the
// constructor.
Task<void> ServerDashboardNotifier::saveServerName(std::string name) {
  auto save = container_.read(syncSettingsProvider.notifier())->setLocalServerName(trimWhiteSpace(name));
  co_await std::move(save);
}

}  // namespace tarvex
