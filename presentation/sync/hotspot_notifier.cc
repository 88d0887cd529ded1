// SPDX-License-Identifier: MIT
#include "presentation/sync/hotspot_notifier.h"

#include <utility>

#include "core/async/cancellation.h"
#include "core/providers/provider_container.h"
#include "core/utils/trim.h"
#include "core/services/hotspot/hotspot_service.h"
#include "network/providers/sync_server.h"
#include "network/providers/sync_settings.h"
#include "presentation/sync/server_dashboard_state.h"
#include "repositories/hotspot/hotspot_providers.h"
#include "repositories/settings/app_setting_repository_provider.h"

namespace tarvex {
namespace {

// Holds the hotspot's state and configuration for the screen and carries out its actions.
// enable(), disable() and refresh() wait for the service, ask it for its state and publish the
// answer; the first two show busy meanwhile. The provider at the end picks the configuration a new
// holder starts with: the stored one, else the one shown last, else one the constructor generates.
// The holder therefore has a configuration from construction on.
constexpr const char* kDefaultSsid = "Tarvex POS";

std::string boolText(bool value) { return value ? "true" : "false"; }

}  // namespace

std::string HotspotUiState::toString() const {
  return "HotspotUiState(state: " + tarvex::toString(state) + ", config: " + (config ? config->toString() : "null") +
         ", busy: " + boolText(busy) + ", isSupported: " + boolText(isSupported) + ", canCreate: " + boolText(canCreate) + ")";
}

// A missing or blank server name gives the default, and spaces around a usable one are dropped: "
// Bar Sol " becomes "Bar Sol".
std::string generatedHotspotSsid(const std::optional<std::string>& localServerName) {
  if (!localServerName) return kDefaultSsid;
  const std::string name = trimWhiteSpace(*localServerName);
  // A server name too long for a network name cannot serve as one.
  if (name.empty() || !isValidHotspotSsid(name)) return kDefaultSsid;
  return name;
}

HotspotNotifier::HotspotNotifier(ProviderContainer& container, std::shared_ptr<HotspotService> service,
                                 std::optional<HotspotConfig> stored)
    : Notifier(HotspotUiState{}), container_(container), service_(std::move(service)) {
  // Fills the gap left by the provider, since enable() dereferences the configuration without a
  // test. Settings that are still loading count as having no server name.
  if (!stored) {
    const AsyncValue<SyncSettings> settings = container_.read(syncSettingsProvider);
    const SyncSettings* loaded = settings.valueOrNull();
    stored = HotspotConfig::withGeneratedPassword(generatedHotspotSsid(loaded ? loaded->localServerName : std::nullopt));
  }
  setState(HotspotUiState{.state = HotspotState::unknown,
                          .config = std::move(stored),
                          .busy = false,
                          .isSupported = service_->isSupported(),
                          .canCreate = service_->canCreate()});
}

void HotspotNotifier::setBusy(bool busy) {
  HotspotUiState next = state();
  next.busy = busy;
  setState(std::move(next));
}

Task<void> HotspotNotifier::persist(HotspotConfig config) {
  auto store = storeHotspotConfig(container_.read(appSettingRepositoryProvider), std::move(config));
  co_await std::move(store);
}

Task<void> HotspotNotifier::enable() {
  // A copy, because the state is replaced while this task waits; the same values are switched on,
  // stored and shown.
  const HotspotConfig config = *state().config;
  setBusy(true);
  try {
    auto on = service_->enable(config);
    co_await std::move(on);
    // Stored only after the service has switched it on, so a configuration it refuses with an
    // error is not saved here.
    auto store = persist(config);
    co_await std::move(store);
    // A server that already runs is left alone; otherwise the hotspot would offer a network with
    // nothing to reach on it.
    if (!container_.read(syncServerProvider).isRunning) {
      auto start = startSyncServerInServerMode(container_);
      co_await std::move(start);
    }
    auto read = service_->getState();
    const HotspotState now = co_await std::move(read);
    // Copied after the last wait, so that changes published in the meantime are not overwritten
    // with older values.
    HotspotUiState next = state();
    next.state = now;
    next.config = config;
    next.busy = false;
    setState(std::move(next));
  } catch (...) {
    // Without this a failure would leave the screen busy; the error itself still goes to the
    // caller.
    setBusy(false);
    throw;
  }
}

Task<void> HotspotNotifier::disable() {
  setBusy(true);
  try {
    auto off = service_->disable();
    co_await std::move(off);
    auto read = service_->getState();
    const HotspotState now = co_await std::move(read);
    HotspotUiState next = state();
    next.state = now;
    next.busy = false;
    setState(std::move(next));
  } catch (...) {
    setBusy(false);
    throw;
  }
}

Task<void> HotspotNotifier::refresh() {
  auto read = service_->getState();
  const HotspotState now = co_await std::move(read);
  HotspotUiState next = state();
  next.state = now;
  setState(std::move(next));
}

Task<void> HotspotNotifier::updateConfig(std::string ssid, std::string password) {
  HotspotConfig config(std::move(ssid), std::move(password));
  // Saved before it is shown: if the write fails, the exception leaves the old configuration in
  // the state.
  auto store = persist(config);
  co_await std::move(store);
  HotspotUiState next = state();
  next.config = config;
  // Read before the state is moved away on the next line.
  const bool on = next.state == HotspotState::on;
  setState(std::move(next));
  // A hotspot that is on must be switched on again to take the new name and password. enable()
  // takes them from the state, so they have to be published first.
  if (on && state().canCreate) {
    auto again = enable();
    co_await std::move(again);
  }
}

Task<void> HotspotNotifier::openSystemSettings() {
  auto open = service_->openSystemSettings();
  co_await std::move(open);
}

namespace {

// The configuration the holder showed last. A holder built again while no
// configuration is stored (the stored one still being read, or none there
// yet) keeps showing it instead of a new password: the user may already have
// copied or scanned the one shown, and switching on must use that one.
struct LastHotspotConfig {
  std::optional<HotspotConfig> config;
};

const Provider<std::shared_ptr<LastHotspotConfig>> lastHotspotConfigProvider(
    [](Ref&) { return std::make_shared<LastHotspotConfig>(); }, {.name = "lastHotspotConfigProvider"});

}  // namespace

const NotifierProvider<HotspotNotifier> hotspotProvider(
    [](Ref& ref) {
      std::shared_ptr<HotspotService> service = ref.watch(hotspotServiceProvider);
      // Read, not watched: it is a box to carry a value from one holder to the next, not a value
      // to follow.
      std::shared_ptr<LastHotspotConfig> last = ref.read(lastHotspotConfigProvider);
      std::optional<HotspotConfig> stored;
      try {
        // Watched, so that the holder is built again when the stored configuration arrives. A null
        // pointer means no value is available yet; a value that is itself empty means none is
        // stored.
        const AsyncValue<std::optional<HotspotConfig>> persisted = ref.watch(persistedHotspotConfigProvider);
        if (const auto* value = persisted.valueOrNull()) stored = *value;
      } catch (...) {
        // No settings to read them from: a generated configuration.
      }
      if (!stored) stored = last->config;
      auto holder = std::make_shared<HotspotNotifier>(ref.container(), std::move(service), std::move(stored));
      // Taken from the holder, not from the local variable, because the constructor may just have
      // generated it. A rebuild then finds the same password.
      last->config = holder->state().config;
      return holder;
    },
    {.name = "hotspotProvider"});

}  // namespace tarvex
