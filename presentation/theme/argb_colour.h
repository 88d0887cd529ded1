// SPDX-License-Identifier: MIT
#pragma once
// Colours as 32-bit ARGB numbers (0xAARRGGBB), the form the theme's table and
// the stored colours of records use.

#include <cstdint>
#include <string>

namespace tarvex {

using Argb = std::uint32_t;

constexpr int alphaOf(Argb c) { return static_cast<int>((c >> 24) & 0xFF); }
constexpr int redOf(Argb c) { return static_cast<int>((c >> 16) & 0xFF); }
constexpr int greenOf(Argb c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int blueOf(Argb c) { return static_cast<int>(c & 0xFF); }
constexpr Argb argbOf(int a, int r, int g, int b) {
  return (static_cast<Argb>(a & 0xFF) << 24) | (static_cast<Argb>(r & 0xFF) << 16) |
         (static_cast<Argb>(g & 0xFF) << 8) | static_cast<Argb>(b & 0xFF);
}

/// Each channel (alpha included) `t` of the way from `from` to `to`, rounded.
Argb lerpArgb(Argb from, Argb to, double t);
/// The colour with its alpha replaced by `opacity` (0…1).
Argb withOpacity(Argb colour, double opacity);
/// The WCAG relative luminance of the colour's RGB (alpha ignored), 0…1.
double relativeLuminance(Argb colour);
/// The colour as GTK CSS: "#rrggbb" when opaque, else "rgba(r,g,b,a)".
std::string cssColour(Argb colour);

}  // namespace tarvex
