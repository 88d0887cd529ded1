// SPDX-License-Identifier: MIT
#include "presentation/theme/theme_tokens.h"

#include <stdexcept>
#include <string>

#include "presentation/theme/tarvex_gradients.h"

namespace tarvex {
namespace {

// Builds the table of theme colours and looks colours up in it by name. The scheme's fixed colours
// come first; buildTable then adds the component tokens, some of them computed from scheme roles.
// The finished table is a single shared constant, made on the first call of themeTokens, and
// themeColour searches that same table.
constexpr Argb black = 0xFF000000;
constexpr Argb white = 0xFFFFFFFF;

// The snackbar's fills keep the variant's colour and take the theme's own
// opacity in place of the token's.
constexpr double snackbarFillOpacityLight = 0.78;
constexpr double snackbarFillOpacityDark = 0.72;

// The Material 3 colour scheme of the two themes.
const std::vector<ThemeToken> colourScheme = {
    {"primary", 0xFFA64F32, 0xFFD1876D},
    {"on_primary", 0xFFFFFFFF, 0xFF262624},
    {"primary_container", 0xFFF0D9D0, 0xFF5A3020},
    {"on_primary_container", 0xFF5A2A1A, 0xFFF0D9D0},
    {"secondary", 0xFF68645D, 0xFFB1ADA1},
    {"on_secondary", 0xFFFFFFFF, 0xFF262624},
    {"secondary_container", 0xFFE8E4DC, 0xFF3A3936},
    {"on_secondary_container", 0xFF30302E, 0xFFE8E4DC},
    {"tertiary", 0xFF047857, 0xFF34D399},
    {"on_tertiary", 0xFFFFFFFF, 0xFF002113},
    {"tertiary_container", 0xFFD1FAE5, 0xFF005236},
    {"on_tertiary_container", 0xFF065F46, 0xFF6FFBBE},
    {"error", 0xFFB91C1C, 0xFFFF8A80},
    {"on_error", 0xFFFFFFFF, 0xFF262624},
    {"error_container", 0xFFFFDAD6, 0xFF93000A},
    {"on_error_container", 0xFF93000A, 0xFFFFDAD6},
    {"surface", 0xFFF4F3EE, 0xFF262624},
    {"on_surface", 0xFF141413, 0xFFF4F3EE},
    {"surface_dim", 0xFFD9D4CB, 0xFF262624},
    {"surface_bright", 0xFFFFFFFF, 0xFF3E3C38},
    {"surface_container_lowest", 0xFFFFFFFF, 0xFF1E1D1B},
    {"surface_container_low", 0xFFF8F7F3, 0xFF2A2926},
    {"surface_container", 0xFFF0EDE6, 0xFF30302E},
    {"surface_container_high", 0xFFE8E4DC, 0xFF3A3936},
    {"surface_container_highest", 0xFFDFDAD0, 0xFF44423E},
    {"on_surface_variant", 0xFF30302E, 0xFFB1ADA1},
    {"outline", 0xFFB1ADA1, 0xFF68645D},
    {"outline_variant", 0xFFD8D4CC, 0xFF4A4742},
    {"shadow", black, black},
    {"scrim", black, black},
    {"inverse_surface", 0xFF30302E, 0xFFF4F3EE},
    {"on_inverse_surface", 0xFFF4F3EE, 0xFF30302E},
    {"inverse_primary", 0xFFF0D9D0, 0xFFA64F32},
    {"surface_tint", 0xFFC15F3C, 0xFFC15F3C},
};

// Searches colourScheme directly and not through themeColour, because it runs while buildTable is
// still filling the static table. Going through themeTokens at that point would re-enter an
// initialisation that has not finished.
Argb schemeColour(std::string_view role, ThemeBrightness brightness) {
  for (const ThemeToken& token : colourScheme)
    if (token.name == role) return token.in(brightness);
  // A misspelt role in a derived token shows up here when the table is first built, not when the
  // code is compiled.
  throw std::out_of_range("no colour role " + std::string(role));
}

// Calls the function once for each brightness and stores both results, so a computed token is
// afterwards read like a literal one. The parameter is a plain function pointer, so a lambda
// passed here cannot capture anything.
ThemeToken derived(std::string_view name, Argb (*of)(ThemeBrightness)) {
  return {name, of(ThemeBrightness::light), of(ThemeBrightness::dark)};
}

// The alpha of the colours passed in does not survive: the dark overlay arrives with alpha 0xCC,
// which is 80 %, and its fill is stored at 0.72.
ThemeToken snackbarFill(std::string_view name, Argb light, Argb dark) {
  return {name, withOpacity(light, snackbarFillOpacityLight), withOpacity(dark, snackbarFillOpacityDark)};
}

std::vector<ThemeToken> buildTable() {
  std::vector<ThemeToken> table = colourScheme;
  // The overlay colours have names because overlay_surface and three of the snackbar fills must
  // start from the same pair.
  const Argb overlayLight = white;
  const Argb overlayDark = 0xCC000000;
  const std::vector<ThemeToken> components = {
      // The snackbar and the dialog frame.
      {"text_primary", black, white},
      {"text_secondary", 0xB3000000, 0xB3FFFFFF},
      {"text_success", 0xFF166534, 0xFF3CBD92},
      {"text_destructive", 0xFF7F1D1D, 0xFFEF6F6F},
      {"text_inverted", white, black},
      {"overlay_surface", overlayLight, overlayDark},
      {"border_primary", 0x33000000, 0x33FFFFFF},
      {"border_secondary", 0x1A000000, 0x1AFFFFFF},
      {"shadow_soft", 0x1A000000, 0x80000000},
      {"warning_amber", 0xFFF59E0B, 0xFFF59E0B},
      {"text_warning", 0xFFB45309, 0xFFFCD34D},
      // Info fills with the inverted text colour, the others with the overlay surface.
      snackbarFill("snackbar_fill_info", white, black),
      snackbarFill("snackbar_fill_success", overlayLight, overlayDark),
      snackbarFill("snackbar_fill_warning", overlayLight, overlayDark),
      snackbarFill("snackbar_fill_error", overlayLight, overlayDark),
      // Cards, navigation and the brand.
      {"card_surface", 0xFFFFFFFF, 0xFF30302E},
      {"rail_background", 0xFFF8F7F3, 0xFF2A2926},
      {"nav_inactive", 0xFF757575, 0xFFBDBDBD},
      derived("readable_on_primary", [](ThemeBrightness b) { return readableOn(schemeColour("primary", b)); }),
      derived("brand_start", [](ThemeBrightness b) { return brandGradientOf(schemeColour("primary", b), schemeColour("tertiary", b)).start; }),
      derived("brand_end", [](ThemeBrightness b) { return brandGradientOf(schemeColour("primary", b), schemeColour("tertiary", b)).end; }),
      // Disabled content: the text colour at 38 %.
      derived("disabled", [](ThemeBrightness b) { return withOpacity(schemeColour("on_surface", b), 0.38); }),
      {"dialog_barrier", 0x80000000, 0x80000000},
      {"popover_barrier", 0x44000000, 0x44000000},
  };
  // Lookups return the first match, so a component token that reused a scheme name would be hidden
  // behind the scheme's entry. Names must be unique across both lists.
  table.insert(table.end(), components.begin(), components.end());
  return table;
}

}  // namespace

const std::vector<ThemeToken>& themeTokens() {
  // Built once, on the first call, and kept until the program ends, so the returned reference can
  // be held. It copies colourScheme, which is itself filled at start-up, so initialisers of
  // globals elsewhere must not call this.
  static const std::vector<ThemeToken> table = buildTable();
  return table;
}

// A linear search by exact name: "on_primary" in the dark theme gives 0xFF262624.
Argb themeColour(std::string_view token, ThemeBrightness brightness) {
  for (const ThemeToken& entry : themeTokens())
    if (entry.name == token) return entry.in(brightness);
  throw std::out_of_range("no theme colour " + std::string(token));
}

}  // namespace tarvex
