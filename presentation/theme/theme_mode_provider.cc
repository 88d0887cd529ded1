// SPDX-License-Identifier: MIT
#include "presentation/theme/theme_mode_provider.h"

#include "core/settings/setting_keys.h"
#include "repositories/settings/app_settings_stream_provider.h"

namespace tarvex {
namespace {

// Reads the theme mode from the settings map and turns a mode into the brightness to draw in. The
// provider watches the current settings and hands the map to this lookup, where a missing key
// means system. Parsing and the brightness choice keep no state, so the same input gives the same
// answer.
ThemeMode themeModeOf(const SettingsMap& settings) {
  const auto stored = settings.find(std::string(SettingKeys::themeMode));
  if (stored == settings.end()) return ThemeMode::system;
  return themeModeFromSetting(std::string_view(stored->second));
}

}  // namespace

ThemeMode themeModeFromSetting(std::optional<std::string_view> stored) {
  // An empty optional equals neither literal, so it ends at system, as does another spelling such
  // as "Dark".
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

const Provider<ThemeMode> themeModeProvider(
    [](Ref& ref) { return themeModeOf(watchCurrentSettings(ref)); },
    {.autoDispose = true, .name = "themeModeProvider"});

}  // namespace tarvex
