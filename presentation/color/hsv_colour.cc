// SPDX-License-Identifier: MIT
#include "presentation/color/hsv_colour.h"

#include <algorithm>
#include <cmath>

namespace tarvex {

// Converts between ARGB channels and hue, saturation and value by the six 60-degree sectors of the
// colour circle. Towards HSV, the strongest channel sets the base angle and the other two shift
// it; on the way back, the sector decides which channels get the chroma, the middle amount or
// nothing. A grey comes out with hue 0, so a round trip loses its hue.
HsvColour hsvFromArgb(Argb colour) {
  const double r = redOf(colour) / 255.0;
  const double g = greenOf(colour) / 255.0;
  const double b = blueOf(colour) / 255.0;
  const double max = std::max({r, g, b});
  const double min = std::min({r, g, b});
  const double delta = max - min;
  double hue = 0;
  if (delta > 0) {
    if (max == r)
      hue = 60 * std::fmod((g - b) / delta, 6.0);
    else if (max == g)
      hue = 60 * ((b - r) / delta + 2);
    else
      hue = 60 * ((r - g) / delta + 4);
    // Red with half blue gives 60 * -0.5 = -30, which becomes 330.
    if (hue < 0) hue += 360;
  }
  return {.hue = hue, .saturation = max == 0 ? 0 : delta / max, .value = max, .alpha = alphaOf(colour)};
}

Argb argbFromHsv(const HsvColour& colour) {
  // The outer fmod turns 360 into 0, keeping the sector within 0 to 5.
  const double hue = std::fmod(std::clamp(colour.hue, 0.0, 360.0), 360.0);
  const double saturation = std::clamp(colour.saturation, 0.0, 1.0);
  const double value = std::clamp(colour.value, 0.0, 1.0);
  const double chroma = value * saturation;
  const double x = chroma * (1 - std::fabs(std::fmod(hue / 60, 2.0) - 1));
  const double m = value - chroma;
  double r = 0, g = 0, b = 0;
  switch (static_cast<int>(hue / 60)) {
    case 0: r = chroma, g = x; break;
    case 1: r = x, g = chroma; break;
    case 2: g = chroma, b = x; break;
    case 3: g = x, b = chroma; break;
    case 4: r = x, b = chroma; break;
    default: r = chroma, b = x; break;
  }
  auto channel = [m](double c) { return static_cast<int>(std::lround((c + m) * 255)); };
  return argbOf(std::clamp(colour.alpha, 0, 255), channel(r), channel(g), channel(b));
}

}  // namespace tarvex
