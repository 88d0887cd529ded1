// SPDX-License-Identifier: MIT
#include "features/shell/app_theme_mode.h"

#include <gtkmm/settings.h>

#include <string>

#include "core/providers/provider_container.h"

namespace tarvex {

// Passes the provider's modes on to a plain callback, turning an error into ThemeMode::system, and
// separately reads from GTK whether the desktop is dark.
Subscription listenThemeMode(ProviderContainer& container, std::function<void(ThemeMode)> onMode) {
  return container.listen(
      themeModeProvider, [onMode](ThemeMode mode) { onMode(mode); }, [onMode](std::exception_ptr) { onMode(ThemeMode::system); },
      /*fireImmediately=*/true);
}

bool desktopPrefersDark() {
  auto settings = Gtk::Settings::get_default();
  if (!settings) return false;
  if (settings->property_gtk_application_prefer_dark_theme().get_value()) return true;
  // The size test must come first, as size() - 5 would wrap around for a shorter name.
  // "Adwaita-dark" matches; "Adwaita" does not.
  const std::string theme = settings->property_gtk_theme_name().get_value();
  return theme.size() >= 5 && theme.compare(theme.size() - 5, 5, "-dark") == 0;
}

}  // namespace tarvex
