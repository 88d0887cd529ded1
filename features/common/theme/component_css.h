// SPDX-License-Identifier: MIT
#pragma once
// Each shared component keeps the CSS of its own look beside its code and
// registers it once; the theme puts every registered fragment after its token
// definitions, so a fragment names colours only as @tokens, never literally.
//
//   namespace { const ComponentCss snackbarCss("snackbar", R"(.tarvex-snackbar { color: @text_primary; })"); }

#include <optional>
#include <string>
#include <vector>

#include "presentation/theme/theme_brightness.h"

namespace tarvex {

/// Which fragments a sheet holds. Parsing the whole sheet costs GTK tens of
/// milliseconds (its selector tree grows with the square of the rules), so
/// the start installs the first screen's fragments alone and the whole sheet
/// once that screen is up; the first screen looks the same under both.
enum class ThemeSheet { firstScreen, whole };

class ComponentCss {
 public:
  /// `sheet` is ThemeSheet::firstScreen for a fragment that styles a widget
  /// of the first screen: it is in both sheets; any other only in the whole.
  ComponentCss(const char* name, const char* css, ThemeSheet sheet = ThemeSheet::whole);
};

/// The fragments registered so far, in registration order.
std::vector<std::string> registeredComponentCss();

/// Installs the theme of `brightness` on the default screen: the token
/// definitions, the common rules and the fragments of `sheet` (every
/// component's for the whole sheet), in one provider that replaces the
/// previous one. Components registered later are picked up at the next call.
void installAppTheme(ThemeBrightness brightness, ThemeSheet sheet = ThemeSheet::whole);
/// The brightness last installed (light before the first call).
ThemeBrightness installedBrightness();
/// The sheet last installed; none before the first call.
std::optional<ThemeSheet> installedThemeSheet();

}  // namespace tarvex
