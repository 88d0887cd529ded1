// SPDX-License-Identifier: MIT
#include "presentation/theme/theme_css.h"

#include <cmath>
#include <cstdlib>
#include <string_view>

#include "presentation/theme/theme_tokens.h"
#include "presentation/theme/type_scale.h"

namespace tarvex {
namespace {

// The common widgets, the same in both brightnesses: only the tokens differ.
// GTK takes the application's provider before the platform theme, property by
// property, so these rules win over the platform's whatever its selectors.
constexpr std::string_view commonRules = R"(
* { font-family: Poppins; }
window, window.background, .background { background-color: @surface; color: @on_surface; font-size: 14px; }
.dim-label { color: @on_surface_variant; }
*:link { color: @primary; }
selection, *:selected { background-color: @primary_container; color: @on_primary_container; }
tooltip, tooltip.background { background-color: @inverse_surface; color: @on_inverse_surface; border-radius: 8px; }
tooltip * { color: @on_inverse_surface; }
popover, popover.background { background-color: @surface_bright; color: @on_surface; border: 1px solid @outline_variant; border-radius: 10px; }
/* A drop-down's list and every context menu: the platform's menus are white in both brightnesses. */
menu, .menu, .context-menu, window.popup { background-color: @surface_bright; background-image: none; color: @on_surface; }
menu, .menu, .context-menu { border: 1px solid @outline_variant; }
menu menuitem, .menu menuitem, menu menuitem label { color: @on_surface; text-shadow: none; }
menu menuitem:hover, .menu menuitem:hover { background-color: @primary_container; }
menu menuitem:hover label, .menu menuitem:hover label { color: @on_primary_container; }
menu menuitem:disabled label { color: @disabled; }
menu arrow { color: @on_surface_variant; background-color: @surface_bright; border-color: @outline_variant; }

headerbar, .titlebar {
  background-color: @surface; background-image: none; color: @primary;
  border-bottom: 1px solid alpha(@outline_variant, 0.6); box-shadow: none;
}
headerbar .title, headerbar label.title { color: @primary; font-weight: 600; }

button {
  border-radius: 8px; border: 1px solid @outline_variant; background-image: none; box-shadow: none;
  text-shadow: none; -gtk-icon-shadow: none; background-color: @surface_container_low; color: @on_surface;
  outline-color: alpha(@primary, 0.6);
}
button:hover { background-color: @surface_container; }
button:active, button:checked { background-color: @surface_container_high; }
button:disabled { color: @disabled; background-color: @surface_container_low; }
button.flat { background-color: transparent; border-color: transparent; }
button.flat:hover { background-color: alpha(@on_surface, 0.08); }
button.raised, button.suggested-action {
  background-color: @primary; color: @on_primary; border-color: @primary; padding: 12px 24px; font-weight: 500;
}
button.raised:hover, button.suggested-action:hover { background-color: shade(@primary, 1.08); }
button.raised:active, button.suggested-action:active { background-color: shade(@primary, 0.92); }
button.raised:disabled, button.suggested-action:disabled {
  background-color: alpha(@on_surface, 0.12); border-color: transparent; color: @disabled;
}
button.raised label, button.suggested-action label { color: @on_primary; }
button.destructive-action { background-color: @error; color: @on_error; border-color: @error; }

entry {
  border-radius: 8px; border: 1px solid @outline_variant; padding: 12px 16px;
  background-color: transparent; background-image: none; box-shadow: none; color: @on_surface;
  caret-color: @primary;
}
entry:focus { border: 2px solid @primary; padding: 11px 15px; }
entry.error { border-color: @error; }
entry.error:focus { border: 2px solid @error; }
entry:disabled { color: @disabled; border-color: alpha(@on_surface, 0.12); }
entry image { color: @on_surface_variant; }

.tarvex-card { background-color: @card_surface; border: 1px solid @outline_variant; border-radius: 10px; }

separator { background-color: @outline_variant; min-width: 1px; min-height: 1px; }

switch:checked { background-color: @primary; border-color: @primary; background-image: none; }
check:checked, radio:checked { background-color: @primary; border-color: @primary; color: @on_primary; background-image: none; }
progressbar progress, scale highlight { background-color: @primary; border-color: @primary; background-image: none; }
)";

// A CSS length without the locale's decimal mark: GTK sets the user's locale.
std::string pixels(double value) {
  // Everything below works on whole hundredths, because integers convert to text without a decimal
  // mark. Finer steps are rounded away: 0.125 becomes 13 hundredths and is written as 0.13px.
  const long hundredths = std::lround(value * 100);
  // The sign is written apart from the digits, since integer division would lose it: -25 / 100 is
  // 0, yet -0.25 must come out as "-0.25px". Testing the rounded number rather than the value also
  // keeps -0.001 from becoming "-0px".
  std::string text = hundredths < 0 ? "-" : "";
  const long magnitude = std::labs(hundredths);
  text += std::to_string(magnitude / 100);
  // Whole sizes skip the fraction, so 14 gives "14px". The trimming of zeros must stay inside this
  // branch: run on a whole number, it would cut "10" down to "1".
  if (magnitude % 100 != 0) {
    const long fraction = magnitude % 100;
    // A fraction below 10 needs its leading zero, or 1.05 would read as 1.5. The loop then drops a
    // trailing zero, so 0.50 becomes "0.5"; as the fraction is not zero here, it stops at a digit
    // before it can reach the point.
    text += "." + std::string(fraction < 10 ? "0" : "") + std::to_string(fraction);
    while (text.back() == '0') text.pop_back();
  }
  return text + "px";
}

}  // namespace

// Builds the whole style sheet for one brightness in three parts: the colour definitions, the
// common widget rules and one class per text style. Only the first part depends on the brightness.
// The text is built anew on each call, so a change of brightness needs another call and the result
// loaded again.
std::string themeCss(ThemeBrightness brightness) {
  std::string css;
  // Each token becomes a named colour that the common rules refer to with @, as in @primary. The
  // names must therefore match: a token renamed or removed in the table leaves the rules that use
  // it without their colour. Tokens that are not opaque work as well, since cssColour() then
  // writes the rgba() form.
  for (const ThemeToken& token : themeTokens())
    css += "@define-color " + std::string(token.name) + " " + cssColour(token.in(brightness)) + ";\n";
  css += commonRules;
  // GTK 3's CSS has no line height; widgets that need the scale's set it through Pango.
  for (const TextStyleSpec& style : typeScale()) {
    // These classes follow the common rules on purpose of the cascade: between selectors of equal
    // weight the later one wins, so a text style's font size beats the 14px that .background sets
    // on the same widget. Both lengths go through pixels(), which keeps a decimal comma out of the
    // sheet and can write a negative letter spacing.
    css += "." + std::string(style.cssClass) + " { font-family: Poppins; font-size: " + pixels(style.sizePx) +
           "; font-weight: " + std::to_string(style.weight) +
           "; letter-spacing: " + pixels(style.letterSpacingPx()) + "; }\n";
  }
  return css;
}

}  // namespace tarvex
