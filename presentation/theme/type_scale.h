// SPDX-License-Identifier: MIT
#pragma once
// The type scale: every text style is Poppins in the theme's text colour
// (on_surface); a label takes a style by its CSS class.

#include <array>
#include <string_view>

namespace tarvex {

inline constexpr std::string_view textFontFamily = "Poppins";
inline constexpr std::string_view iconFontFamily = "MaterialIcons";

enum class TextStyle {
  displayLarge,
  displayMedium,
  headlineMedium,
  titleLarge,
  titleMedium,
  bodyLarge,
  bodyMedium,
  labelLarge,
  labelMedium,
  labelSmall,
};

struct TextStyleSpec {
  TextStyle style;
  std::string_view cssClass;  // "display-large", …
  int sizePx;
  int weight;                 // 400 regular … 700 bold
  int lineHeightPx;
  double letterSpacingEm;     // a fraction of the size
  /// The letter spacing in pixels, as GTK CSS takes it.
  double letterSpacingPx() const { return letterSpacingEm * sizePx; }
};

/// The ten styles, largest first.
const std::array<TextStyleSpec, 10>& typeScale();
const TextStyleSpec& textStyleSpec(TextStyle style);

}  // namespace tarvex
