// SPDX-License-Identifier: MIT
#include "presentation/layout/kpi_grid_layout.h"

#include <algorithm>

#include "presentation/layout/breakpoints.h"

namespace tarvex {

// Places figure tiles in rows by picking a column count for the width and dividing each row's
// pixels among its tiles.
int kpiGridColumns(int width) {
  if (Breakpoints::isWide(width)) return 0;
  return Breakpoints::isNarrow(width) ? 2 : 3;
}

std::vector<KpiTileSlot> kpiGridSlots(int tileCount, int width) {
  std::vector<KpiTileSlot> slots;
  if (tileCount <= 0) return slots;
  const int columns = kpiGridColumns(width) == 0 ? tileCount : kpiGridColumns(width);
  slots.reserve(tileCount);
  for (int first = 0, row = 0; first < tileCount; first += columns, ++row) {
    const int inRow = std::min(columns, tileCount - first);
    // With 4 tiles at width 700, the first row of 3 has 676 pixels after two gaps, giving widths
    // 226, 225 and 225; the last tile gets all 700.
    const int room = std::max(0, width - kKpiGridGap * (inRow - 1));
    const int share = room / inRow;
    const int spare = room % inRow;
    int x = 0;
    for (int i = 0; i < inRow; ++i) {
      const int tileWidth = share + (i < spare ? 1 : 0);
      slots.push_back({row, x, tileWidth});
      x += tileWidth + kKpiGridGap;
    }
  }
  return slots;
}

}  // namespace tarvex
