// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "presentation/color/colour_picker_rules.h"
#include "presentation/color/hsv_colour.h"

namespace tarvex {
namespace {

// Holds the colour picker to exact results. Colours travel as 32-bit ARGB values and are edited as
// hue in degrees, saturation and value from 0 to 1, and alpha from 0 to 255. The conversions must
// undo each other, and the picker rules turn pointer positions into those components and back.
TEST(HsvColour, ConvertsTheStandardWayAndKeepsTheAlpha) {
  struct Case {
    Argb argb;
    HsvColour hsv;
  };
  // Greys have no hue of their own, so hue and saturation both come out as 0 and the value alone
  // carries the brightness.
  for (const Case& c : std::vector<Case>{
           {0xFFFF0000, {0, 1, 1, 255}},
           {0xFF00FF00, {120, 1, 1, 255}},
           {0xFF0000FF, {240, 1, 1, 255}},
           {0xFFFF00FF, {300, 1, 1, 255}},
           {0xFF000000, {0, 0, 0, 255}},
           {0xFFFFFFFF, {0, 0, 1, 255}},
           {0x80808080, {0, 0, 128 / 255.0, 128}},
       }) {
    const HsvColour hsv = hsvFromArgb(c.argb);
    EXPECT_NEAR(hsv.hue, c.hsv.hue, 1e-9) << std::hex << c.argb;
    EXPECT_NEAR(hsv.saturation, c.hsv.saturation, 1e-9) << std::hex << c.argb;
    EXPECT_NEAR(hsv.value, c.hsv.value, 1e-9) << std::hex << c.argb;
    EXPECT_EQ(hsv.alpha, c.hsv.alpha);
    EXPECT_EQ(argbFromHsv(c.hsv), c.argb) << std::hex << c.argb;
  }
  // Hue 360 is red again.
  EXPECT_EQ(argbFromHsv({360, 1, 1, 255}), 0xFFFF0000u);
}

TEST(HsvColour, EveryColourOfAGridSurvivesTheRoundTrip) {
  // The steps divide 255 evenly, so each channel reaches both 0 and 255. The comparison is exact:
  // a channel that came back one lower through truncation would fail.
  for (int r = 0; r < 256; r += 15)
    for (int g = 0; g < 256; g += 17)
      for (int b = 0; b < 256; b += 51)
        for (int a : {0, 0x33, 0xFF}) {
          const Argb colour = argbOf(a, r, g, b);
          ASSERT_EQ(argbFromHsv(hsvFromArgb(colour)), colour) << std::hex << colour;
        }
  for (Argb swatch : kColourPickerSwatches) EXPECT_EQ(argbFromHsv(hsvFromArgb(swatch)), swatch);
}

TEST(ColourPickerRules, DragPositionsAreClampedToTheirArea) {
  EXPECT_DOUBLE_EQ(hueAtPosition(-20, 300), 0);
  EXPECT_DOUBLE_EQ(hueAtPosition(150, 300), 180);
  EXPECT_DOUBLE_EQ(hueAtPosition(900, 300), 360);
  // The inverse of the 150 → 180 case above, so the thumb sits where the pointer chose the hue.
  EXPECT_DOUBLE_EQ(hueThumbX(180, 300), 150);

  const HsvColour red{10, 0.5, 0.5, 0x40};
  // The last argument is the width of the area: 120 ÷ 240 gives saturation 0.5. A pointer below
  // the area counts as its lower edge, where the value is 0.
  const HsvColour bottom = withSaturationValueAt(red, 120, 500, 240);
  EXPECT_DOUBLE_EQ(bottom.value, 0);
  EXPECT_DOUBLE_EQ(bottom.saturation, 0.5);
  EXPECT_EQ(argbFromHsv(bottom), 0x40000000u);  // black, whatever the hue, with the alpha kept
  const HsvColour left = withSaturationValueAt(red, -5, 40, 240);
  EXPECT_DOUBLE_EQ(left.saturation, 0);
  // The height is two thirds of the width, 160 here, and value falls downwards: 1 − 40 ÷ 160 =
  // 0.75. The thumb below reverses this: (1 − 0.75) × 160 = 40.
  EXPECT_DOUBLE_EQ(left.value, 0.75);
  EXPECT_DOUBLE_EQ(left.hue, 10);
  const SquarePoint thumb = saturationValueThumb({0, 0.25, 0.75, 255}, 240);
  EXPECT_DOUBLE_EQ(thumb.x, 60);
  EXPECT_DOUBLE_EQ(thumb.y, 40);
}

TEST(ColourPickerRules, TheHexTextIsEightUpperCaseDigits) {
  EXPECT_EQ(argbHexText(0xFF1976D2), "#FF1976D2");
  EXPECT_EQ(argbHexText(0x000000AB), "#000000AB");
  EXPECT_EQ(argbHexText(0xFFD32F2F), "#FFD32F2F");
}

}  // namespace
}  // namespace tarvex
