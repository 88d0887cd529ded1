// SPDX-License-Identifier: MIT
#pragma once
// The theme mode the root app follows: the setting "themeMode" ("system",
// "light" or "dark"; anything else, or no value, is the system's choice).
#include <functional>

#include "core/streams/subscription.h"
#include "presentation/theme/theme_brightness.h"

namespace tarvex {

class ProviderContainer;

enum class AppThemeMode { system, light, dark };

/// Calls `onMode` with the mode now and at each change of the setting.
Subscription listenThemeMode(ProviderContainer& container, std::function<void(AppThemeMode)> onMode);

/// The brightness a mode gives on a desktop that does or does not prefer dark.
ThemeBrightness brightnessFor(AppThemeMode mode, bool desktopPrefersDark);
/// The desktop's preference, from GTK's settings (the dark-theme flag or a
/// theme named "…-dark").
bool desktopPrefersDark();

}  // namespace tarvex
