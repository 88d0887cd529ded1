// SPDX-License-Identifier: MIT
#pragma once
// The access point as the server dashboard's card shows it: on, off or not
// known yet, the configuration it is (or would be) switched on with, and
// whether a switch is under way. Switching it on also makes sure this
// machine's sync server runs, which puts the device in server mode.
#include <memory>
#include <optional>
#include <string>

#include "core/async/task.h"
#include "core/providers/notifier.h"
#include "core/providers/provider.h"
#include "core/services/hotspot/hotspot_config.h"
#include "core/services/hotspot/hotspot_state.h"

namespace tarvex {

class HotspotService;
class ProviderContainer;

struct HotspotUiState {
  HotspotState state = HotspotState::unknown;
  /// Always present once the holder is built.
  std::optional<HotspotConfig> config;
  bool busy = false;
  bool isSupported = false;
  bool canCreate = false;

  bool operator==(const HotspotUiState&) const = default;
  std::string toString() const;
};

/// The network name a generated configuration takes: the device's server
/// name trimmed, when it is a valid network name; else "Tarvex POS".
std::string generatedHotspotSsid(const std::optional<std::string>& localServerName);

class HotspotNotifier : public Notifier<HotspotUiState> {
 public:
  /// `stored` is the stored configuration, none when absent or unusable: a
  /// generated one (not stored) takes its place.
  HotspotNotifier(ProviderContainer& container, std::shared_ptr<HotspotService> service,
                  std::optional<HotspotConfig> stored);

  /// On with the current configuration, which is then stored, then the sync
  /// server started when it is not running; the state read again. A failure
  /// clears the busy mark and is raised; later steps do not run.
  Task<void> enable();
  Task<void> disable();
  Task<void> refresh();
  /// Builds (ArgumentError for an invalid name or pass phrase), stores and
  /// adopts a new configuration; switches on again when the access point is on.
  Task<void> updateConfig(std::string ssid, std::string password);
  Task<void> openSystemSettings();

 private:
  void setBusy(bool busy);
  Task<void> persist(HotspotConfig config);

  ProviderContainer& container_;
  std::shared_ptr<HotspotService> service_;
};

/// The process's access-point holder; built again when the stored
/// configuration changes. While none is stored, every holder of the
/// container shows the configuration generated first.
extern const NotifierProvider<HotspotNotifier> hotspotProvider;

}  // namespace tarvex
