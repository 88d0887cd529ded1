// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "presentation/theme/theme_brightness.h"

namespace tarvex {

/// The theme's GTK CSS for one brightness: an @define-color for every token of
/// the token table, then the rules of the common widgets. Components add
/// their own rules (features/common/theme/component_css.h), which name colours
/// only as @tokens.
std::string themeCss(ThemeBrightness brightness);

}  // namespace tarvex
