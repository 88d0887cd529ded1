// SPDX-License-Identifier: MIT
#pragma once
// The colour picker's fixed colours and the arithmetic of its hue slider and
// saturation/value square (positions in pixels of the drawn area).

#include <array>
#include <string>

#include "presentation/color/hsv_colour.h"

namespace tarvex {

/// The eight swatches, in display order: blue, green, amber, orange, red,
/// purple, grey, teal.
inline constexpr std::array<Argb, 8> kColourPickerSwatches{0xFF1976D2, 0xFF388E3C, 0xFFF9A825, 0xFFEF6C00,
                                                           0xFFD32F2F, 0xFF7B1FA2, 0xFF757575, 0xFF00897B};

/// The hue bar's gradient stops, evenly spaced left to right: red, yellow,
/// green, cyan, blue, magenta and red again.
inline constexpr std::array<Argb, 7> kHueBarStops{0xFFFF0000, 0xFFFFFF00, 0xFF00FF00, 0xFF00FFFF,
                                                  0xFF0000FF, 0xFFFF00FF, 0xFFFF0000};

/// The pure white of the thumbs, the check mark and the palette glyph, which
/// stand on colours of the user's choosing rather than on the theme.
inline constexpr Argb kColourPickerWhite = 0xFFFFFFFF;
/// The hue thumb's border: black at 54 %.
inline constexpr Argb kHueThumbBorder = 0x8A000000;

inline constexpr double kSaturationValueSquareHeight = 160;

/// The hue at a pointer position across a bar `width` wide (clamped to it).
double hueAtPosition(double x, double width);
/// The hue thumb's centre.
double hueThumbX(double hue, double width);

/// The colour with the saturation and value at a pointer position in the
/// square (clamped to it); hue and alpha stay.
HsvColour withSaturationValueAt(HsvColour colour, double x, double y, double width,
                                double height = kSaturationValueSquareHeight);
struct SquarePoint {
  double x;
  double y;
};
/// The square thumb's centre.
SquarePoint saturationValueThumb(const HsvColour& colour, double width, double height = kSaturationValueSquareHeight);

/// "#" and the eight upper-case hexadecimal digits of the ARGB value ("#FF1976D2").
std::string argbHexText(Argb colour);

}  // namespace tarvex
