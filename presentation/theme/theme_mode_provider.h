// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string_view>

#include "core/providers/provider.h"
#include "presentation/theme/theme_brightness.h"

namespace tarvex {

/// The user's choice of theme: follow the platform, or always light or dark.
enum class ThemeMode { system, light, dark };

/// The mode a stored "themeMode" value names ("system", "light", "dark");
/// system when there is none or it names no mode.
ThemeMode themeModeFromSetting(std::optional<std::string_view> stored);

/// The brightness to draw in: system follows the platform's preference.
ThemeBrightness resolveBrightness(ThemeMode mode, bool platformPrefersDark);

/// The theme mode of the setting "themeMode" in appSettingsStreamProvider's
/// map, again after every change of the settings; system while the settings
/// load or cannot be read. Disposed when nobody listens.
extern const Provider<ThemeMode> themeModeProvider;

}  // namespace tarvex
