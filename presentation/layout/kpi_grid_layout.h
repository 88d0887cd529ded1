// SPDX-License-Identifier: MIT
#pragma once
// How a row of figure tiles takes the width it is given: all in one row on a
// wide width, else rows of 3 (from the narrow breakpoint) or of 2, each row's
// tiles sharing its width equally, so a last row with fewer tiles has wider
// ones.

#include <vector>

namespace tarvex {

inline constexpr int kKpiGridGap = 12;

/// Tiles per row at that width; 0 for all of them in one row.
int kpiGridColumns(int width);

struct KpiTileSlot {
  int row = 0;
  int x = 0;
  int width = 0;
  bool operator==(const KpiTileSlot&) const = default;
};

/// The slot of each tile, in order: its row, left edge and width, whole
/// pixels (a row's spare pixels go to its first tiles).
std::vector<KpiTileSlot> kpiGridSlots(int tileCount, int width);

}  // namespace tarvex
