// SPDX-License-Identifier: MIT
#include "presentation/theme/argb_colour.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tarvex {
namespace {

// Blends colours channel by channel, measures their luminance and writes them as CSS. The work is
// done on channels of 0 to 255 that argbOf() packs again. The blend does not clamp its fraction,
// and argbOf() keeps only the low 8 bits, so a fraction outside 0…1 can make a channel wrap
// around.
int lerpChannel(int from, int to, double t) { return static_cast<int>(std::lround(from + (to - from) * t)); }

// Undoes the sRGB transfer curve, giving 0…1; channels up to 10 (10 / 255 ≈ 0.0392) take the
// straight part.
double linearChannel(int channel) {
  const double c = channel / 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

Argb lerpArgb(Argb from, Argb to, double t) {
  return argbOf(lerpChannel(alphaOf(from), alphaOf(to), t), lerpChannel(redOf(from), redOf(to), t),
                lerpChannel(greenOf(from), greenOf(to), t), lerpChannel(blueOf(from), blueOf(to), t));
}

Argb withOpacity(Argb colour, double opacity) {
  // An opacity of 0.5 gives 127.5, rounded to 128 (0x80).
  const int alpha = static_cast<int>(std::lround(std::clamp(opacity, 0.0, 1.0) * 255.0));
  return (colour & 0x00FFFFFFu) | (static_cast<Argb>(alpha) << 24);
}

double relativeLuminance(Argb colour) {
  return 0.2126 * linearChannel(redOf(colour)) + 0.7152 * linearChannel(greenOf(colour)) +
         0.0722 * linearChannel(blueOf(colour));
}

// Alpha 128 is written as 0.502 and alpha 1 as 0.004, which needs the zero padding; 254 gives 996,
// so three digits are enough.
std::string cssColour(Argb colour) {
  char text[40];
  if (alphaOf(colour) == 0xFF)
    std::snprintf(text, sizeof text, "#%02x%02x%02x", redOf(colour), greenOf(colour), blueOf(colour));
  else  // the alpha in thousandths, written without the locale's decimal mark (GTK sets the user's)
    std::snprintf(text, sizeof text, "rgba(%d,%d,%d,0.%03ld)", redOf(colour), greenOf(colour), blueOf(colour),
                  std::lround(alphaOf(colour) * 1000.0 / 255.0));
  return text;
}

}  // namespace tarvex
