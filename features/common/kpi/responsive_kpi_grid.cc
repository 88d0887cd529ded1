// SPDX-License-Identifier: MIT
#include "features/common/kpi/responsive_kpi_grid.h"

#include <algorithm>

#include "presentation/layout/kpi_grid_layout.h"

namespace tarvex {

ResponsiveKpiGrid::ResponsiveKpiGrid() { set_name("kpi-grid"); }

ResponsiveKpiGrid::ResponsiveKpiGrid(const std::vector<Gtk::Widget*>& tiles) : ResponsiveKpiGrid() {
  for (Gtk::Widget* tile : tiles) append(*tile);
}

std::vector<Gtk::Widget*> ResponsiveKpiGrid::visibleTiles() const {
  std::vector<Gtk::Widget*> shown;
  for (Gtk::Widget* tile : items())
    if (tile->get_visible()) shown.push_back(tile);
  return shown;
}

// Two of the widest tiles side by side; naturally, every tile in one row.
void ResponsiveKpiGrid::preferredWidth(int& minimum, int& natural) const {
  const auto tiles = visibleTiles();
  int widest = 0;
  int sum = 0;
  for (Gtk::Widget* tile : tiles) {
    int min = 0;
    int nat = 0;
    tile->get_preferred_width(min, nat);
    widest = std::max(widest, min);
    sum += nat;
  }
  const int fewest = std::min<int>(2, static_cast<int>(tiles.size()));
  minimum = fewest * widest + std::max(0, fewest - 1) * kKpiGridGap;
  natural = std::max(minimum, sum + std::max(0, static_cast<int>(tiles.size()) - 1) * kKpiGridGap);
}

int ResponsiveKpiGrid::minimumWidth() const {
  int minimum = 0;
  int natural = 0;
  preferredWidth(minimum, natural);
  return std::max(1, minimum);
}

int ResponsiveKpiGrid::place(int width, std::vector<Placement>& placements) const {
  const auto tiles = visibleTiles();
  const auto slots = kpiGridSlots(static_cast<int>(tiles.size()), width);
  std::vector<int> heights;
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    if (static_cast<int>(heights.size()) <= slots[i].row) heights.push_back(0);
    heights[slots[i].row] = std::max(heights[slots[i].row], heightFor(*tiles[i], slots[i].width));
  }
  std::vector<int> rowTop(heights.size(), 0);
  for (std::size_t row = 1; row < heights.size(); ++row) rowTop[row] = rowTop[row - 1] + heights[row - 1] + kKpiGridGap;
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    placements.push_back({.child = tiles[i], .x = slots[i].x, .y = rowTop[slots[i].row], .width = slots[i].width,
                          .height = heights[slots[i].row]});
  }
  return heights.empty() ? 0 : rowTop.back() + heights.back();
}

}  // namespace tarvex
