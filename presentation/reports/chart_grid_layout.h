// SPDX-License-Identifier: MIT
#pragma once
// Where the report's chart cards go: two side by side from 1024 wide (a
// last one alone takes the whole row), one a row below that.
#include <vector>

namespace tarvex {

inline constexpr int kChartGridWideWidth = 1024;
inline constexpr int kChartGridSpacing = 16;

struct ChartGridSlot {
  int row = 0;
  int x = 0;
  int width = 0;
  bool operator==(const ChartGridSlot&) const = default;
};

std::vector<ChartGridSlot> chartGridSlots(int count, int width);

}  // namespace tarvex
