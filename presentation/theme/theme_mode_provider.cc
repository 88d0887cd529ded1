// SPDX-License-Identifier: MIT
#include "presentation/theme/theme_mode_provider.h"

#include <exception>

#include "core/streams/combinators.h"
#include "repositories/settings/app_setting_repository_provider.h"

namespace tarvex {
namespace {

ThemeMode themeModeOf(const SettingsMap& settings) {
  const auto stored = settings.find("themeMode");
  if (stored == settings.end()) return ThemeMode::system;
  return themeModeFromSetting(std::string_view(stored->second));
}

}  // namespace

ThemeMode themeModeFromSetting(std::optional<std::string_view> stored) {
  if (stored == "light") return ThemeMode::light;
  if (stored == "dark") return ThemeMode::dark;
  return ThemeMode::system;
}

ThemeBrightness resolveBrightness(ThemeMode mode, bool platformPrefersDark) {
  switch (mode) {
    case ThemeMode::light:
      return ThemeBrightness::light;
    case ThemeMode::dark:
      return ThemeBrightness::dark;
    case ThemeMode::system:
      break;
  }
  return platformPrefersDark ? ThemeBrightness::dark : ThemeBrightness::light;
}

const StreamProvider<ThemeMode> themeModeProvider(
    [](Ref& ref) -> Stream<ThemeMode> {
      std::shared_ptr<AppSettingRepository> settings;
      try {
        settings = ref.watch(appSettingRepositoryProvider);
      } catch (...) {
        // No settings to read in this mode (a client without connection); the
        // repository provider is watched, so the next change builds this anew.
        return Stream<ThemeMode>::error(std::current_exception());
      }
      return distinct(map(settings->watchAll(), themeModeOf));
    },
    {.autoDispose = true, .name = "themeModeProvider"});

}  // namespace tarvex
