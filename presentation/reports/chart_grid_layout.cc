// SPDX-License-Identifier: MIT
#include "presentation/reports/chart_grid_layout.h"

#include <algorithm>

namespace tarvex {

// Places the cards by index alone. At 1024 wide each half is (1024 - 16) / 2 = 504, so the
// right-hand card starts at 520.
std::vector<ChartGridSlot> chartGridSlots(int count, int width) {
  std::vector<ChartGridSlot> slots;
  const bool wide = width >= kChartGridWideWidth;
  const int half = std::max(0, (width - kChartGridSpacing) / 2);
  for (int i = 0; i < count; ++i) {
    if (!wide) {
      slots.push_back({i, 0, width});
    } else if (i % 2 == 1) {
      // Measured from the right edge, so an odd pixel widens the gap.
      slots.push_back({i / 2, width - half, half});
    } else {
      slots.push_back({i / 2, 0, i + 1 < count ? half : width});
    }
  }
  return slots;
}

}  // namespace tarvex
