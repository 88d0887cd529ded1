// SPDX-License-Identifier: MIT
#include "presentation/theme/theme_css.h"

namespace tarvex {

std::string themeCss(ThemeBrightness) { return {}; }

}  // namespace tarvex
