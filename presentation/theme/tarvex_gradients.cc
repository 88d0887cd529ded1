// SPDX-License-Identifier: MIT
#include "presentation/theme/tarvex_gradients.h"

#include "presentation/theme/theme_tokens.h"

namespace tarvex {
namespace {

// Derives a gradient's end colour by blending, or takes both ends from the theme's tokens, and
// picks dark or light text by the background's luminance. A luminance of exactly 0.3 still gets
// the light text.
constexpr double brandEndFraction = 0.7;
constexpr double readableLuminanceThreshold = 0.3;
constexpr Argb darkText = 0xFF141413;
constexpr Argb lightText = 0xFFFFFFFF;

}  // namespace

BrandGradient brandGradientOf(Argb primary, Argb accent) {
  return {primary, lerpArgb(primary, accent, brandEndFraction)};
}

BrandGradient brandGradient(ThemeBrightness brightness) {
  return {themeColour("brand_start", brightness), themeColour("brand_end", brightness)};
}

Argb readableOn(Argb background) {
  return relativeLuminance(background) > readableLuminanceThreshold ? darkText : lightText;
}

}  // namespace tarvex
