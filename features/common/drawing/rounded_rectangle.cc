// SPDX-License-Identifier: MIT
#include "features/common/drawing/rounded_rectangle.h"

#include <algorithm>
#include <cmath>

namespace tarvex {

// Traces four quarter arcs clockwise from the top right corner; cairo links each arc to the one
// before with a straight line, which gives the sides.
void roundedRectanglePath(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, double width, double height,
                          double radius) {
  // For a 40 by 20 box, a radius of 15 becomes 10.
  const double r = std::clamp(radius, 0.0, std::min(width, height) / 2);
  cr->begin_new_sub_path();
  cr->arc(x + width - r, y + r, r, -M_PI / 2, 0);
  cr->arc(x + width - r, y + height - r, r, 0, M_PI / 2);
  cr->arc(x + r, y + height - r, r, M_PI / 2, M_PI);
  cr->arc(x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cr->close_path();
}

}  // namespace tarvex
