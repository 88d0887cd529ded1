// SPDX-License-Identifier: MIT
#include "presentation/layout/kpi_grid_layout.h"

#include <gtest/gtest.h>

namespace tarvex {
namespace {

// Checks how KPI tiles share a width: a column count is chosen from breakpoints, and the tiles of
// a row then fill it completely, 12 pixels apart.
TEST(KpiGridLayout, FiveTilesAtTheThreeWidths) {
  struct Case {
    int width;
    std::vector<KpiTileSlot> slots;
  };
  // A slot is row, left edge, width. At 800, three columns leave 800 - 24 = 776 pixels, split 259,
  // 259, 258 with the odd pixels going to the first tiles; the two left over share 788 as 394
  // each.
  const Case cases[] = {
      {800, {{0, 0, 259}, {0, 271, 259}, {0, 542, 258}, {1, 0, 394}, {1, 406, 394}}},
      {500, {{0, 0, 244}, {0, 256, 244}, {1, 0, 244}, {1, 256, 244}, {2, 0, 500}}},
      {1200, {{0, 0, 231}, {0, 243, 231}, {0, 486, 230}, {0, 728, 230}, {0, 970, 230}}},
  };
  for (const Case& c : cases) EXPECT_EQ(kpiGridSlots(5, c.width), c.slots) << c.width;
}

TEST(KpiGridLayout, ColumnsChangeAtTheBreakpoints) {
  // A column count of 0 stands for one row holding all the tiles, as the 1200 case above shows.
  const std::pair<int, int> cases[] = {{0, 2}, {599, 2}, {600, 3}, {1023, 3}, {1024, 0}, {4000, 0}};
  for (auto [width, columns] : cases) EXPECT_EQ(kpiGridColumns(width), columns) << width;
  EXPECT_TRUE(kpiGridSlots(0, 800).empty());
  EXPECT_EQ(kpiGridSlots(1, 300), (std::vector<KpiTileSlot>{{0, 0, 300}}));
  EXPECT_EQ(kpiGridSlots(2, 5), (std::vector<KpiTileSlot>{{0, 0, 0}, {0, 12, 0}}));  // never negative
}

}  // namespace
}  // namespace tarvex
