// SPDX-License-Identifier: MIT
#include "repositories/hotspot/hotspot_providers.h"

#include <exception>
#include <utility>

#include "core/errors/state_error.h"
#include "core/l10n/app_localizations.h"
#include "core/platform/process_runner.h"
#include "core/services/hotspot/linux_hotspot_service.h"
#include "core/streams/combinators.h"
#include "repositories/settings/app_setting_repository_provider.h"

namespace tarvex {

// Connects the access-point service and its stored configuration to the providers. The
// configuration is JSON text under one settings key: storeHotspotConfig writes it, and
// persistedHotspotConfigProvider passes each settings map through hotspotConfigOf, so a stored
// change reaches listeners by way of the settings repository. The service is made separately and
// is not handed the configuration here.
std::string hotspotEnableErrorMessage() { return std::string(currentL10n()->sHotspotErrorActivar()); }

std::shared_ptr<HotspotService> createHotspotService() {
  // The error comes from a callback, so its text is looked up in the language current when that
  // runs, not when the service is made.
  return std::make_shared<LinuxHotspotService>(std::make_shared<SystemProcessRunner>(), [] {
    return std::make_exception_ptr(StateError(hotspotEnableErrorMessage()));
  });
}

std::optional<HotspotConfig> hotspotConfigOf(const SettingsMap& settings) {
  const auto entry = settings.find(std::string(kHotspotConfigSettingKey));
  if (entry == settings.end()) return std::nullopt;
  return HotspotConfig::fromJsonText(std::string_view(entry->second));
}

Task<void> storeHotspotConfig(std::shared_ptr<AppSettingRepository> settings, HotspotConfig config) {
  auto write = settings->set(std::string(kHotspotConfigSettingKey), config.toJsonText());
  co_await std::move(write);
}

const Provider<std::shared_ptr<HotspotService>> hotspotServiceProvider(
    [](Ref&) { return createHotspotService(); }, {.name = "hotspotServiceProvider"});

const StreamProvider<std::optional<HotspotConfig>> persistedHotspotConfigProvider(
    [](Ref& ref) -> Stream<std::optional<HotspotConfig>> {
      std::shared_ptr<AppSettingRepository> settings;
      try {
        settings = ref.read(appSettingRepositoryProvider);
      } catch (...) {
        // A repository that cannot be built becomes an error on the stream, where listeners
        // receive it.
        return Stream<std::optional<HotspotConfig>>::error(std::current_exception());
      }
      return map(settings->watchAll(), hotspotConfigOf);
    },
    {.autoDispose = true, .name = "persistedHotspotConfigProvider"});

}  // namespace tarvex
