// SPDX-License-Identifier: MIT
#include "presentation/popover/info_placement.h"

#include <algorithm>
#include <cmath>

namespace tarvex {
namespace {

// Works out on which side of its icon a card opens, how wide it is and how its animation is eased.
// computeInfoPlacement picks side and width, and infoCardOrigin turns that result into a corner
// for the icon's current position. The two curves are independent of both.
constexpr int kSpaceForFullCard = 296;

// y of the cubic Bézier from (0,0) to (1,1) with control points (x1,y1), (x2,y2) at x = t.
double cubicBezier(double x1, double y1, double x2, double y2, double t) {
  auto at = [](double a, double b, double s) {
    return 3 * a * s * (1 - s) * (1 - s) + 3 * b * s * s * (1 - s) + s * s * s;
  };
  // Bisection finds the s whose x is t; 40 halvings narrow it to about 1e-12. This needs x to rise
  // with s, which holds while x1 and x2 lie in 0…1.
  double low = 0;
  double high = 1;
  double s = t;
  for (int step = 0; step < 40; ++step) {
    s = (low + high) / 2;
    if (at(x1, x2, s) < t)
      low = s;
    else
      high = s;
  }
  return at(y1, y2, s);
}

}  // namespace

InfoPlacement computeInfoPlacement(int windowWidth, int iconLeft, int iconRight, bool measured) {
  if (!measured)
    return {InfoSide::right, kInfoCardWidth};
  const int spaceRight = windowWidth - iconRight;
  const int spaceLeft = iconLeft;
  if (spaceRight >= kSpaceForFullCard)
    return {InfoSide::right, kInfoCardWidth};
  if (spaceLeft >= kSpaceForFullCard)
    return {InfoSide::left, kInfoCardWidth};
  // With 240 free on both sides the card is 224 wide and the tie goes right. With 150 at most, the
  // lower bound keeps it at 200.
  const int width = std::clamp(std::max(spaceRight, spaceLeft) - 16, 200, kInfoCardWidth);
  return {spaceRight >= spaceLeft ? InfoSide::right : InfoSide::left, width};
}

InfoCardOrigin infoCardOrigin(const InfoPlacement& placement, int iconLeft, int iconRight, int iconTop,
                              int iconHeight, int cardHeight) {
  const int y = iconTop + iconHeight / 2 - cardHeight / 2;
  if (placement.side == InfoSide::right)
    return {iconRight + kInfoCardGap, y};
  return {iconLeft - kInfoCardGap - placement.width, y};
}

double infoScaleCurve(double t) {
  t = std::clamp(t, 0.0, 1.0);
  return 1 - std::pow(1 - t, 3);
}

double infoFadeCurve(double t) { return cubicBezier(0.42, 0.0, 1.0, 1.0, std::clamp(t, 0.0, 1.0)); }

}  // namespace tarvex
