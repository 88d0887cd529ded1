// SPDX-License-Identifier: MIT
#include "presentation/layout/settled_width.h"

#include <gtest/gtest.h>

namespace tarvex {
namespace {

TEST(SettledWidth, KeepsTheSideDecidedWhileTheWidthStaysNearTheBreakpoint) {
  SettledWidth width(16);
  EXPECT_EQ(width.settle(599), 599);  // the first width is taken as it is
  EXPECT_EQ(width.settle(610), 599);  // a scroll bar's worth past 600: still narrow
  EXPECT_EQ(width.settle(616), 616);  // further: wide
  EXPECT_EQ(width.settle(590), 600);  // back within the margin: stays on the rail side
  EXPECT_EQ(width.settle(583), 583);
  EXPECT_EQ(width.settle(1200), 1200);  // a jump over both breakpoints is taken
  EXPECT_EQ(width.settle(1010), 1024);
  EXPECT_EQ(width.settle(800), 800);

  SettledWidth fresh(16);
  EXPECT_EQ(fresh.settle(600), 600);
  width.reset();
  EXPECT_EQ(width.settle(1023), 1023);
}

// A wide layout whose minimum lies within the margin below the breakpoint: at
// that minimum the widget is squeezed and takes the narrower side, or the
// window could never be made smaller again.
TEST(SettledWidth, AWidgetSqueezedToItsMinimumTakesTheNarrowerSide) {
  SettledWidth width(16);
  EXPECT_EQ(width.settle(1900, 1015), 1900);
  EXPECT_EQ(width.settle(1015, 1015), 1015);  // at its minimum: narrower at once
  EXPECT_EQ(width.settle(1020, 870), 1020);    // the narrower side stays, its minimum smaller
  EXPECT_EQ(width.settle(1030, 870), 1023);    // the margin on the way up as before
  EXPECT_EQ(width.settle(1200, 1015), 1200);
  EXPECT_EQ(width.settle(1016, 1015), 1024) << "above its minimum the margin holds";
}

}  // namespace
}  // namespace tarvex
