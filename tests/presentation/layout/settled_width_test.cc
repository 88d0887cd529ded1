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

}  // namespace
}  // namespace tarvex
