// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/async/task.h"
#include "core/providers/provider.h"
#include "core/services/hotspot/hotspot_config.h"
#include "core/services/hotspot/hotspot_service.h"
#include "data/daos/steps/settings.h"
#include "repositories/settings/app_setting_repository.h"

namespace tarvex {

/// "No se pudo activar el punto de acceso. …" in the current language.
std::string hotspotEnableErrorMessage();

/// A new LinuxHotspotService over a SystemProcessRunner; a failed switch-on
/// (no Wi-Fi device that can serve) raises StateError(hotspotEnableErrorMessage()).
std::shared_ptr<HotspotService> createHotspotService();

/// The stored configuration of a settings map: its "hotspotConfig" entry
/// decoded, none when absent or unusable.
std::optional<HotspotConfig> hotspotConfigOf(const SettingsMap& settings);

/// Stores the configuration in the setting "hotspotConfig" (compact JSON).
Task<void> storeHotspotConfig(std::shared_ptr<AppSettingRepository> settings, HotspotConfig config);

/// The access-point service of the process, made once and kept.
extern const Provider<std::shared_ptr<HotspotService>> hotspotServiceProvider;

/// The stored configuration, again after every change of the settings; none
/// when there is none or it cannot be used. Takes the settings repository of
/// the current mode once; carries its error when there is none to take.
/// Disposed when nobody listens.
extern const StreamProvider<std::optional<HotspotConfig>> persistedHotspotConfigProvider;

}  // namespace tarvex
