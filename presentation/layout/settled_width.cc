// SPDX-License-Identifier: MIT
#include "presentation/layout/settled_width.h"

#include <array>
#include <cstddef>

#include "presentation/layout/breakpoints.h"

namespace tarvex {
namespace {

// Keeps a widget's layout from flipping at a breakpoint by remembering the last width decided and
// holding its side within a margin.
constexpr std::array<int, 2> kBreakpoints{Breakpoints::narrowBelow, Breakpoints::wideFrom};

// Which of the ranges the breakpoints make the width falls in: 0, 1 or 2.
int rangeOf(int width) {
  int range = 0;
  for (int breakpoint : kBreakpoints)
    if (width >= breakpoint) ++range;
  return range;
}

}  // namespace

int SettledWidth::settle(int offered) {
  if (decided_) {
    const int was = rangeOf(*decided_);
    const int now = rangeOf(offered);
    // With a margin of 16, going from 590 to 610 gives 599, while 616 is taken as offered. Going
    // from 610 down to 595 gives 600. A jump across both breakpoints is not held.
    if (now == was + 1 && offered < kBreakpoints[static_cast<std::size_t>(was)] + margin_) {
      offered = kBreakpoints[static_cast<std::size_t>(was)] - 1;
    } else if (now == was - 1 && offered >= kBreakpoints[static_cast<std::size_t>(now)] - margin_) {
      offered = kBreakpoints[static_cast<std::size_t>(now)];
    }
  }
  decided_ = offered;
  return offered;
}

int SettledWidth::settle(int offered, int minimum) {
  // With 600 decided and a minimum of 590, an offer of 590 is taken, though the margin alone would
  // hold it at 600.
  if (decided_ && offered <= minimum && rangeOf(offered) < rangeOf(*decided_)) {
    decided_ = offered;
    return offered;
  }
  return settle(offered);
}

}  // namespace tarvex
