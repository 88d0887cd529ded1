// SPDX-License-Identifier: MIT
#include "presentation/sync/client_setup_state.h"

#include <cstdlib>
#include <utility>

#include "core/async/cancellation.h"
#include "core/l10n/app_exception.h"
#include "core/l10n/app_language.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/best_effort.h"
#include "core/l10n/device_names.h"
#include "core/providers/provider_container.h"
#include "core/utils/app_logger.h"
#include "core/utils/trim.h"
#include "network/client/server_certificate_probe.h"
#include "network/providers/server_discovery.h"
#include "network/providers/sync_client_session.h"
#include "network/sync/discovery_protocol.h"
#include "network/sync/sync_operation_mode.h"
#include "presentation/errors/friendly_error_message.h"
#include "presentation/sync/server_address_rules.h"
#include "repositories/frame/flush_repository_layer.h"
#include "repositories/language/language_providers.h"

namespace tarvex {
// Takes a device from choosing a server to a confirmed session. The three connectTo methods reduce
// their source to host, port and name and meet in prepare(), which reads the certificate's
// fingerprint and parks the server as pendingServer; confirmConnection() then connects to it.
// Session changes come back through onSession(), and errors of either step, cancellation aside,
// end in failed(). After construction the state changes only through update(), and connecting and
// pendingServer together decide which step may run.
std::string typedServerName(const std::string& host, int port) {
  return "Servidor (" + host + ":" + std::to_string(port) + ")";
}

// The discovery holder is fetched once here because the destructor must not read the container.
// Both listeners capture this, so they have to be cancelled before the object goes.
ClientSetupNotifier::ClientSetupNotifier(ProviderContainer& container, OnConnected onConnected,
                                         std::shared_ptr<Clock> clock)
    : Notifier(ClientSetupState{.addressError = serverAddressError(*currentL10n(), "")}),
      container_(container),
      onConnected_(std::move(onConnected)),
      clock_(clock ? std::move(clock) : systemClock()),
      discovery_(container_.read(serverDiscoveryProvider.notifier())) {
  sessions_ = container_.listen(
      syncClientProvider,
      [this](const SyncClientSession& session) { onSession(session.state, session.connectedServer); }, {}, true);
  servers_ = container_.listen(
      serverDiscoveryProvider,
      [this](const std::vector<DiscoveredServer>& servers) { update([&](auto& s) { s.discovered = servers; }); }, {},
      true);
}

ClientSetupNotifier::~ClientSetupNotifier() {
  sessions_.cancel();
  servers_.cancel();
  scope_.requestStop();
  // Not through the container: a page may go while the container is
  // rebuilding its providers (a sign-out), when reading it is unsafe.
  discovery_->stopDiscovery();
}

// Changes a copy and publishes it once, so listeners see fields that belong together change
// together.
void ClientSetupNotifier::update(const std::function<void(ClientSetupState&)>& change) {
  ClientSetupState next = state();
  change(next);
  setState(std::move(next));
}

Task<void> ClientSetupNotifier::start() {
  std::shared_ptr<SyncSettingsNotifier> settings = container_.read(syncSettingsProvider.notifier());
  const AsyncValue<SyncSettings>& loaded = settings->state();
  std::string name = loaded.valueOrNull() && loaded.valueOrNull()->clientName ? *loaded.valueOrNull()->clientName : "";
  // Runs in the scope beside the rest of this method, which does not wait for it.
  scope_.spawn(discovery_->startDiscovery());
  if (name.empty()) {
    const AsyncValue<AppLanguage> language = container_.read(appLanguageProvider);
    // The suggestion depends on the application's language; while that is not loaded, the language
    // for an absent setting is used.
    name = DeviceNames::random(language.valueOrNull() ? *language.valueOrNull() : AppLanguage::fromSetting(std::nullopt));
    update([&](auto& s) { s.deviceName = name; });
    auto save = settings->setClientName(name);
    co_await std::move(save);
  } else {
    update([&](auto& s) { s.deviceName = name; });
  }
  // The last server is only a shortcut, so a failed read is logged and the set-up goes on. A
  // cancellation has to pass through for the task to end.
  try {
    auto reading = settings->lastServer();
    std::optional<ChosenSyncServer> last = co_await std::move(reading);
    update([&](auto& s) { s.lastServer = std::move(last); });
  } catch (const OperationCancelled&) {
    throw;
  } catch (...) {
    logBestEffortFailure("The last server could not be read");
  }
}

void ClientSetupNotifier::setDeviceName(std::string name) {
  update([&](auto& s) { s.deviceName = std::move(name); });
}

void ClientSetupNotifier::setAddress(std::string text) {
  // Checked before the text is moved into the state below.
  auto error = serverAddressError(*currentL10n(), text);
  update([&](auto& s) {
    s.address = std::move(text);
    s.addressError = std::move(error);
  });
}

void ClientSetupNotifier::setManualEntry(bool manual) {
  update([&](auto& s) { s.manualEntry = manual; });
}

Task<void> ClientSetupNotifier::connectToAddress() {
  const std::string text = trimWhiteSpace(state().address);
  if (auto error = serverAddressError(*currentL10n(), text)) {
    update([&](auto& s) { s.addressError = std::move(error); });
    co_return;
  }
  // Dereferenced without a test: this relies on the address rules giving a message for whatever
  // the parser cannot read.
  const TypedServerAddress typed = *parseTypedServerAddress(text);
  auto prepared = prepare(typed.host, typed.port, typedServerName(typed.host, typed.port));
  co_await std::move(prepared);
}

Task<void> ClientSetupNotifier::connectToDiscovered(DiscoveredServer server) {
  auto prepared = prepare(server.ipAddress, server.port, server.name);
  co_await std::move(prepared);
}

Task<void> ClientSetupNotifier::connectToLast() {
  if (!state().lastServer) co_return;
  // "ws://host:port/ws", as DiscoveredServer::url() writes it.
  std::string address = state().lastServer->url;
  if (address.starts_with("ws://")) address.erase(0, 5);
  if (address.ends_with("/ws")) address.erase(address.size() - 3);
  const auto colon = address.rfind(':');
  int port = DiscoveryProtocol::kServerPort;
  if (colon != std::string::npos) {
    // The port must be read before the next line cuts it off.
    port = std::atoi(address.c_str() + colon + 1);
    address.erase(colon);
  }
  auto prepared = prepare(address, port, state().lastServer->name);
  co_await std::move(prepared);
}

Task<void> ClientSetupNotifier::prepare(std::string host, int port, std::string name) {
  // A second press does nothing while a step is under way or a server awaits the user's answer, so
  // the fingerprint on display cannot be swapped for another.
  if (state().connecting || state().pendingServer) co_return;
  update([](auto& s) {
    s.connecting = true;
    s.connectionError.reset();
  });
  try {
    // The name is saved before the server is contacted; if that fails, no certificate is read.
    auto save = container_.read(syncSettingsProvider.notifier())->setClientName(trimWhiteSpace(state().deviceName));
    co_await std::move(save);
    auto read = readServerCertificateFingerprint(host, port, clock_, kCertificateTimeout);
    std::string fingerprint = co_await std::move(read);
    // Built for its url(), which gives the address the same form as the stored one it is compared
    // with below.
    DiscoveredServer address{.name = name, .ipAddress = host, .port = port, .metadata = {}};
    ChosenSyncServer server{address.url(), std::move(name), std::move(fingerprint)};
    // Both the URL and the fingerprint must match the last server. A known URL with a new
    // fingerprint goes to the user again. This is worked out before the update, which moves the
    // server away.
    const bool pinnedBefore = state().lastServer && state().lastServer->url == server.url &&
                              state().lastServer->certificateFingerprint == server.certificateFingerprint;
    update([&](auto& s) {
      // Must be cleared before confirmConnection() below, which returns at once while it is set.
      s.connecting = false;
      s.pendingServer = std::move(server);
    });
    if (pinnedBefore) {
      auto confirming = confirmConnection();
      co_await std::move(confirming);
    }
  } catch (const OperationCancelled&) {
    throw;
  } catch (...) {
    failed(std::current_exception());
  }
}

Task<void> ClientSetupNotifier::confirmConnection() {
  if (!state().pendingServer || state().connecting) co_return;
  // A copy, because the update that follows replaces the state it comes from.
  const ChosenSyncServer server = *state().pendingServer;
  update([](auto& s) {
    s.connecting = true;
    s.connectionError.reset();
  });
  try {
    // Success changes nothing here; the session listener picks it up.
    auto connect = container_.read(syncClientProvider.notifier())->connect(server);
    co_await std::move(connect);
  } catch (const OperationCancelled&) {
    throw;
  } catch (...) {
    failed(std::current_exception());
  }
}

void ClientSetupNotifier::cancelConnection() {
  // A connection under way still needs its pending server on display, so it can no longer be
  // withdrawn here.
  if (state().connecting) return;
  update([](auto& s) { s.pendingServer.reset(); });
}

// Clears both flags that prepare() tests, so the user can try again after any failure.
void ClientSetupNotifier::failed(std::exception_ptr error) {
  std::string text = friendlyErrorMessage(*currentL10n(), error);
  update([&](auto& s) {
    s.connecting = false;
    s.pendingServer.reset();
    s.connectionError = std::move(text);
  });
}

void ClientSetupNotifier::onSession(SyncClientState clientState, std::optional<ChosenSyncServer> server) {
  // Remembered before the update clears it: a session error becomes a message only if this screen
  // was connecting.
  const bool wasConnecting = state().connecting;
  update([&](auto& s) {
    s.clientState = clientState;
    s.connectedServerName = server ? std::optional(server->name) : std::nullopt;
    if (clientState == SyncClientState::error && wasConnecting) {
      s.connecting = false;
      s.connectionError = std::string(currentL10n()->sErrorDeConexionConElServidor());
    }
  });
  // Reports once in the life of this holder; a session that drops and connects again is not
  // reported a second time.
  if (clientState != SyncClientState::connected || reported_) return;
  // Set before the calls below, so that a session change they set off cannot report again.
  reported_ = true;
  // Spawned in the scope because a listener cannot wait for the settings to be written.
  if (server) scope_.spawn(container_.read(syncSettingsProvider.notifier())->setClientMode(*server));
  flushRepositoryLayer(container_);
  if (onConnected_) onConnected_(true);
}

Task<void> ClientSetupNotifier::back(std::function<void()> close) {
  auto session = container_.read(syncClientProvider.notifier());
  if (session->state().state != SyncClientState::disconnected) {
    auto disconnect = session->disconnect();
    co_await std::move(disconnect);
  }
  // The mode has to change before the flush, as the repositories are rebuilt for the mode then in
  // force.
  container_.read(syncModeProvider.notifier())->setLocalMode();
  flushRepositoryLayer(container_);
  if (close) close();
}

}  // namespace tarvex
