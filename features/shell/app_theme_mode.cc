// SPDX-License-Identifier: MIT
#include "features/shell/app_theme_mode.h"

#include <gtkmm/settings.h>

#include <string>

#include "core/providers/provider_container.h"
#include "core/streams/combinators.h"
#include "repositories/settings/app_setting_repository_provider.h"

namespace tarvex {
namespace {

AppThemeMode themeModeOf(const SettingsMap& settings) {
  const auto found = settings.find("themeMode");
  if (found == settings.end()) return AppThemeMode::system;
  if (found->second == "light") return AppThemeMode::light;
  if (found->second == "dark") return AppThemeMode::dark;
  return AppThemeMode::system;
}

const StreamProvider<AppThemeMode> themeModeSettingProvider(
    [](Ref& ref) -> Stream<AppThemeMode> {
      std::shared_ptr<AppSettingRepository> settings;
      try {
        settings = ref.watch(appSettingRepositoryProvider);
      } catch (...) {
        return Stream<AppThemeMode>::error(std::current_exception());
      }
      return distinct(map(settings->watchAll(), themeModeOf));
    },
    {.autoDispose = true, .name = "themeModeSettingProvider"});

}  // namespace

Subscription listenThemeMode(ProviderContainer& container, std::function<void(AppThemeMode)> onMode) {
  return container.listen(
      themeModeSettingProvider,
      [onMode](const AsyncValue<AppThemeMode>& mode) { onMode(mode.hasValue() ? mode.value() : AppThemeMode::system); },
      [onMode](std::exception_ptr) { onMode(AppThemeMode::system); }, /*fireImmediately=*/true);
}

ThemeBrightness brightnessFor(AppThemeMode mode, bool prefersDark) {
  switch (mode) {
    case AppThemeMode::light: return ThemeBrightness::light;
    case AppThemeMode::dark: return ThemeBrightness::dark;
    case AppThemeMode::system: break;
  }
  return prefersDark ? ThemeBrightness::dark : ThemeBrightness::light;
}

bool desktopPrefersDark() {
  auto settings = Gtk::Settings::get_default();
  if (!settings) return false;
  if (settings->property_gtk_application_prefer_dark_theme().get_value()) return true;
  const std::string theme = settings->property_gtk_theme_name().get_value();
  return theme.size() >= 5 && theme.compare(theme.size() - 5, 5, "-dark") == 0;
}

}  // namespace tarvex
