// SPDX-License-Identifier: MIT
#include "presentation/color/colour_picker_rules.h"

#include <algorithm>
#include <cstdio>

namespace tarvex {

// Converts between pointer positions and colour components in both directions, clamping the
// pointer to the area and answering an empty area before any division. In the square, value runs
// upwards: y = 0 gives 1.
double hueAtPosition(double x, double width) {
  if (width <= 0) return 0;
  return std::clamp(x, 0.0, width) / width * 360;
}

double hueThumbX(double hue, double width) { return hue / 360 * width; }

HsvColour withSaturationValueAt(HsvColour colour, double x, double y, double width, double height) {
  if (width <= 0 || height <= 0) return colour;
  colour.saturation = std::clamp(x, 0.0, width) / width;
  colour.value = 1 - std::clamp(y, 0.0, height) / height;
  return colour;
}

SquarePoint saturationValueThumb(const HsvColour& colour, double width, double height) {
  return {colour.saturation * width, (1 - colour.value) * height};
}

std::string argbHexText(Argb colour) {
  // Ten bytes hold exactly the "#", eight digits and the terminating zero.
  char text[10];
  std::snprintf(text, sizeof text, "#%08X", static_cast<unsigned>(colour));
  return text;
}

}  // namespace tarvex
