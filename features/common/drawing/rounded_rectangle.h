// SPDX-License-Identifier: MIT
#pragma once
// The path of a rectangle with round corners, for widgets drawn with cairo.
#include <cairomm/context.h>

namespace tarvex {

/// Adds the rectangle (x, y, width, height) with corners of `radius` (at most
/// half the shorter side) to the current path as a sub-path of its own.
void roundedRectanglePath(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, double width, double height,
                          double radius);

}  // namespace tarvex
