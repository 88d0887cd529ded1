// SPDX-License-Identifier: MIT
#pragma once
// The brand gradient behind headers and hero boxes, and the text colour that
// reads on a background.

#include "presentation/theme/argb_colour.h"
#include "presentation/theme/theme_brightness.h"

namespace tarvex {

/// A linear gradient from the top-left corner (start) to the bottom-right one (end).
struct BrandGradient {
  Argb start;
  Argb end;
  bool operator==(const BrandGradient&) const = default;
};

/// From the primary colour to the colour 70 % of the way from primary to
/// the accent (the tertiary colour; the secondary one where a scheme has none).
BrandGradient brandGradientOf(Argb primary, Argb accent);
/// The brand gradient of the theme of that brightness.
BrandGradient brandGradient(ThemeBrightness brightness);

/// 0xFF141413 on a background whose relative luminance is above 0.3, white otherwise.
Argb readableOn(Argb background);

}  // namespace tarvex
