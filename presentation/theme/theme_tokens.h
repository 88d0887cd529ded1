// SPDX-License-Identifier: MIT
#pragma once
// The one table of the theme's colours: every colour the interface draws is
// one of these tokens, with a value for each brightness. CSS names them as
// @<name> (themeCss defines them all); code that paints by hand reads them
// with themeColour.

#include <string_view>
#include <vector>

#include "presentation/theme/argb_colour.h"
#include "presentation/theme/theme_brightness.h"

namespace tarvex {

struct ThemeToken {
  std::string_view name;
  Argb light;
  Argb dark;

  Argb in(ThemeBrightness brightness) const { return brightness == ThemeBrightness::dark ? dark : light; }
};

/// Every token, the Material colour roles first, then the components' tokens.
const std::vector<ThemeToken>& themeTokens();

/// The token's colour in the brightness; std::out_of_range for a name that is
/// not in the table.
Argb themeColour(std::string_view token, ThemeBrightness brightness);

}  // namespace tarvex
