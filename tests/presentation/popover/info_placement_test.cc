// SPDX-License-Identifier: MIT
#include "presentation/popover/info_placement.h"

#include <gtest/gtest.h>

namespace tarvex {
namespace {

// Checks the layout and animation of an info card as plain arithmetic: computeInfoPlacement picks
// side and width from the window width and the icon's edges, infoCardOrigin turns such a placement
// into the card's top-left corner, and two curves map progress to scale and opacity.
TEST(InfoPlacement, PicksTheSideWithRoomAndNarrowsOnlyWhenNeitherHasIt) {
  struct Case {
    int window, left, right;
    bool measured;
    InfoPlacement expected;
  };
  const Case cases[] = {
      {1200, 100, 126, true, {InfoSide::right, 280}},   // 1074 on the right
      {1200, 900, 926, true, {InfoSide::left, 280}},    // 274 right, 900 left
      {1200, 1150, 1176, true, {InfoSide::left, 280}},  // 24 right, 1150 left
      {400, 180, 206, true, {InfoSide::right, 200}},    // 194 / 180: 178 clamped up to 200
      {500, 280, 306, true, {InfoSide::left, 264}},     // 194 / 280: 264 wide, on the left
      {900, 604, 630, true, {InfoSide::left, 280}},     // 270 right, 604 left
      {400, 180, 206, false, {InfoSide::right, 280}},   // not laid out yet
  };
  for (const Case& c : cases) {
    EXPECT_EQ(computeInfoPlacement(c.window, c.left, c.right, c.measured), c.expected)
        << c.window << " " << c.left << "-" << c.right;
  }
  // The boundary case: 296 less a 16 pixel reserve is exactly 280, just enough for full width.
  EXPECT_EQ(computeInfoPlacement(600, 200, 304, true), (InfoPlacement{InfoSide::right, 280}));  // 296 right
}

TEST(InfoPlacement, CardSitsTwoPixelsBesideTheIconCentredOnIt) {
  const InfoPlacement right{InfoSide::right, 200};
  const InfoPlacement left{InfoSide::left, 280};
  // x is 206 + 2; y is 100 + 26 / 2 - 80 / 2 = 73.
  EXPECT_EQ(infoCardOrigin(right, 180, 206, 100, 26, 80), (InfoCardOrigin{208, 73}));
  // The card's own width counts too: 900 - 2 - 280 = 618.
  EXPECT_EQ(infoCardOrigin(left, 900, 926, 100, 26, 80), (InfoCardOrigin{618, 73}));
}

TEST(InfoPlacement, CurvesRunFromZeroToOne) {
  EXPECT_DOUBLE_EQ(infoScaleCurve(0), 0);
  EXPECT_DOUBLE_EQ(infoScaleCurve(1), 1);
  // Equals 1 - 0.5³, so the scale grows fastest at the beginning.
  EXPECT_NEAR(infoScaleCurve(0.5), 0.875, 1e-9);
  EXPECT_NEAR(infoFadeCurve(0), 0, 1e-6);
  EXPECT_NEAR(infoFadeCurve(1), 1, 1e-6);
  EXPECT_LT(infoFadeCurve(0.5), 0.5);  // ease-in: slow start
}

}  // namespace
}  // namespace tarvex
