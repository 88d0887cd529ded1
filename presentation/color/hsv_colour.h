// SPDX-License-Identifier: MIT
#pragma once
// A colour as hue, saturation and value (the custom-colour dialog edits one),
// and the standard conversions from and to 32-bit ARGB.

#include "presentation/theme/argb_colour.h"

namespace tarvex {

struct HsvColour {
  /// Degrees, 0 … 360 (360 is red again).
  double hue = 0;
  /// 0 … 1.
  double saturation = 0;
  /// 0 … 1.
  double value = 0;
  /// 0 … 255, kept as the colour had it.
  int alpha = 255;

  bool operator==(const HsvColour&) const = default;
};

HsvColour hsvFromArgb(Argb colour);
/// Channels rounded to the nearest of 0 … 255; out-of-range inputs clamped.
Argb argbFromHsv(const HsvColour& colour);

}  // namespace tarvex
