// SPDX-License-Identifier: MIT
#include "repositories/settings/app_settings_stream_provider.h"

#include "core/providers/provider_container.h"
#include "repositories/settings/app_setting_repository_provider.h"

namespace tarvex {

const StreamProvider<SettingsMap> appSettingsStreamProvider(
    // A repository that cannot be built (a client without its connection)
    // makes the provider's error; the mode is watched, so it is built anew.
    [](Ref& ref) { return ref.watch(appSettingRepositoryProvider)->watchAll(); },
    {.autoDispose = true, .name = "appSettingsStreamProvider"});

SettingsMap watchCurrentSettings(Ref& ref) {
  const AsyncValue<SettingsMap> settings = ref.watch(appSettingsStreamProvider);
  if (const SettingsMap* map = settings.valueOrNull()) return *map;
  return {};
}

}  // namespace tarvex
