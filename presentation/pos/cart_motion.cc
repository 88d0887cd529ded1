// SPDX-License-Identifier: MIT
#include "presentation/pos/cart_motion.h"

#include <algorithm>
#include <cmath>

namespace tarvex {

// Turns a progress value from 0 to 1 into positions and scales for the cart's animations, and
// tracks a swiped card. The easing curves feed the entry and pulse functions. The swipe model
// gathers drags until a release either commits, which locks it as busy, or reports a reset.
double easeOutCubic(double t) { return 1 - std::pow(1 - t, 3); }

double easeInOutCubic(double t) { return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2; }

double easeOutBack(double t) {
  constexpr double c1 = 1.70158;
  constexpr double c3 = c1 + 1;
  return 1 + c3 * std::pow(t - 1, 3) + c1 * std::pow(t - 1, 2);
}

double cartEntryProgress(double controllerValue) {
  const double v = std::clamp(controllerValue, 0.0, 1.0);
  return v >= 0.45 ? 1.0 : easeOutCubic(v / 0.45);
}

// With a peak of 1.2 the scale is exactly 1.2 at 0.35, where the two halves meet, and 1.1 at
// 0.675.
double cartPulseScale(double controllerValue, double peak) {
  if (controllerValue <= 0 || controllerValue >= 1) return 1.0;
  if (controllerValue < 0.35) return 1.0 + (peak - 1.0) * easeOutBack(controllerValue / 0.35);
  return peak + (1.0 - peak) * easeInOutCubic((controllerValue - 0.35) / 0.65);
}

bool CartSwipeModel::drag(double dx) {
  if (busy_) return false;
  offset_ = std::clamp(offset_ + dx, -kExtent, kExtent);
  return true;
}

CartSwipeModel::Release CartSwipeModel::release() {
  if (busy_) return Release::reset;
  // The threshold is 35.2 and must be passed, not just met. A reset leaves the offset where it is,
  // for the caller to bring back.
  if (offset_ > kCommitThreshold && hasLeftAction_) {
    offset_ = kExtent;
    busy_ = true;
    return Release::left;
  }
  if (offset_ < -kCommitThreshold) {
    offset_ = -kExtent;
    busy_ = true;
    return Release::right;
  }
  return Release::reset;
}

}  // namespace tarvex
