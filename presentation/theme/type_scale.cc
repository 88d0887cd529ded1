// SPDX-License-Identifier: MIT
#include "presentation/theme/type_scale.h"

namespace tarvex {

// Keeps the type scale in one constant array and finds a style by using its enum value as the
// index. The rows must therefore follow the order of the TextStyle enumerators: titleLarge has the
// value 3 and reads the fourth row, 20 px. A new style needs its row at the matching position.
const std::array<TextStyleSpec, 10>& typeScale() {
  static const std::array<TextStyleSpec, 10> scale = {{
      {TextStyle::displayLarge, "display-large", 32, 700, 40, -0.02},
      {TextStyle::displayMedium, "display-medium", 28, 700, 32, 0},
      {TextStyle::headlineMedium, "headline-medium", 24, 600, 32, -0.01},
      {TextStyle::titleLarge, "title-large", 20, 600, 28, 0},
      {TextStyle::titleMedium, "title-medium", 16, 600, 24, 0},
      {TextStyle::bodyLarge, "body-large", 16, 400, 24, 0},
      {TextStyle::bodyMedium, "body-medium", 14, 400, 20, 0},
      {TextStyle::labelLarge, "label-large", 14, 500, 20, 0},
      {TextStyle::labelMedium, "label-medium", 12, 500, 16, 0.01},
      {TextStyle::labelSmall, "label-small", 11, 500, 14, 0.02},
  }};
  return scale;
}

const TextStyleSpec& textStyleSpec(TextStyle style) { return typeScale()[static_cast<std::size_t>(style)]; }

}  // namespace tarvex
