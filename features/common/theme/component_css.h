// SPDX-License-Identifier: MIT
#pragma once
// Each shared component keeps the CSS of its own look beside its code and
// registers it once; the theme puts every registered fragment after its token
// definitions, so a fragment names colours only as @tokens, never literally.
//
//   namespace { const ComponentCss snackbarCss("snackbar", R"(.tarvex-snackbar { color: @text_primary; })"); }

#include <string>
#include <vector>

#include "presentation/theme/theme_brightness.h"

namespace tarvex {

class ComponentCss {
 public:
  ComponentCss(const char* name, const char* css);
};

/// The fragments registered so far, in registration order.
std::vector<std::string> registeredComponentCss();

/// Installs the theme of `brightness` on the default screen: the token
/// definitions, the common rules and every component's fragment, in one
/// provider that replaces the previous one. Components registered later are
/// picked up at the next call.
void installAppTheme(ThemeBrightness brightness);
/// The brightness last installed (light before the first call).
ThemeBrightness installedBrightness();

}  // namespace tarvex
