// SPDX-License-Identifier: MIT
#pragma once
// The theme mode the root app follows: the setting "themeMode" ("system",
// "light" or "dark"; anything else, or no value, is the system's choice).
#include <functional>

#include "core/streams/subscription.h"
#include "presentation/theme/theme_mode_provider.h"

namespace tarvex {

class ProviderContainer;

/// Calls `onMode` with the mode now and at each change of the setting
/// (themeModeProvider; system while the settings cannot be read).
Subscription listenThemeMode(ProviderContainer& container, std::function<void(ThemeMode)> onMode);

/// The desktop's preference, from GTK's settings (the dark-theme flag or a
/// theme named "…-dark").
bool desktopPrefersDark();

}  // namespace tarvex
