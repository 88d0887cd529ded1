// SPDX-License-Identifier: MIT
#include "features/common/kpi/responsive_kpi_grid.h"

#include <gtkmm/box.h>

#include <algorithm>

#include "features/common/kit/clear_children.h"
#include "presentation/layout/kpi_grid_layout.h"

namespace tarvex {

// Measures and places figure tiles in rows whose columns depend on the width. Hidden tiles are
// left out of both measuring and placing, so the rest close the gap. Height request and placement
// share visibleTiles(), kpiGridSlots() and rowHeights(), which keeps the height asked for equal to
// the height used; a change to one path must be made in the other. The free functions build such a
// grid from tile options.
ResponsiveKpiGrid::ResponsiveKpiGrid() { set_name("kpi-grid"); }

ResponsiveKpiGrid::ResponsiveKpiGrid(const std::vector<Gtk::Widget*>& tiles) : ResponsiveKpiGrid() {
  for (Gtk::Widget* tile : tiles) append(*tile);
}

// The grid is managed, so the caller must put it in a container, which then owns it.
ResponsiveKpiGrid* kpiTileGrid(const std::string& name, std::vector<KpiTile::Options> tiles) {
  auto* grid = Gtk::make_managed<ResponsiveKpiGrid>();
  grid->set_name(name);
  for (KpiTile::Options& tile : tiles) grid->append(*Gtk::make_managed<KpiTile>(std::move(tile)));
  return grid;
}

void showKpiTiles(Gtk::Box& host, const std::string& name, std::vector<KpiTile::Options> tiles) {
  // Old tiles go first, so repeated calls replace the figures instead of stacking grids.
  clearChildren(host);
  host.pack_start(*kpiTileGrid(name, std::move(tiles)), Gtk::PACK_SHRINK);
  host.show_all();
}

std::vector<Gtk::Widget*> ResponsiveKpiGrid::visibleTiles() const {
  std::vector<Gtk::Widget*> shown;
  for (Gtk::Widget* tile : items())
    if (tile->get_visible()) shown.push_back(tile);
  return shown;
}

void ResponsiveKpiGrid::get_preferred_width_vfunc(int& minimum, int& natural) const {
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
  // The minimum allows for two columns of the widest tile: with minimum widths up to 100 and a gap
  // of 12 it is 212. One tile needs just its own width, and no tiles need 0.
  const int fewest = std::min<int>(2, static_cast<int>(tiles.size()));
  minimum = fewest * widest + std::max(0, fewest - 1) * kKpiGridGap;
  // The natural width puts all tiles in one row at their natural widths.
  natural = std::max(minimum, sum + std::max(0, static_cast<int>(tiles.size()) - 1) * kKpiGridGap);
}

std::vector<int> ResponsiveKpiGrid::rowHeights(int width, bool natural) const {
  const auto tiles = visibleTiles();
  const auto slots = kpiGridSlots(static_cast<int>(tiles.size()), width);
  std::vector<int> heights;
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    int min = 0;
    int nat = 0;
    // Slots match tiles by index. The width is kept at 1 or more, as a very narrow grid could
    // leave a slot nothing.
    tiles[i]->get_preferred_height_for_width(std::max(1, slots[i].width), min, nat);
    // Adds one row at a time, which relies on slots coming in row order with no row skipped.
    if (static_cast<int>(heights.size()) <= slots[i].row) heights.push_back(0);
    heights[slots[i].row] = std::max(heights[slots[i].row], natural ? nat : min);
  }
  return heights;
}

void ResponsiveKpiGrid::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  auto total = [](const std::vector<int>& heights) {
    int sum = 0;
    for (int h : heights) sum += h;
    return sum + std::max(0, static_cast<int>(heights.size()) - 1) * kKpiGridGap;
  };
  minimum = total(rowHeights(width, false));
  natural = total(rowHeights(width, true));
}

int ResponsiveKpiGrid::place(int width, std::vector<Placement>& placements) const {
  const auto tiles = visibleTiles();
  const auto slots = kpiGridSlots(static_cast<int>(tiles.size()), width);
  // Natural heights, so the total returned equals the natural height requested for this width.
  const auto heights = rowHeights(width, true);
  std::vector<int> rowTop(heights.size(), 0);
  // Each top is the previous top plus that row's height and the gap: heights 80, 90 and 70 with a
  // gap of 12 give tops 0, 92 and 194, and a total of 264.
  for (std::size_t row = 1; row < heights.size(); ++row) rowTop[row] = rowTop[row - 1] + heights[row - 1] + kKpiGridGap;
  for (std::size_t i = 0; i < tiles.size(); ++i)
    placements.push_back({.child = tiles[i], .x = slots[i].x, .y = rowTop[slots[i].row], .width = slots[i].width,
                          .height = heights[slots[i].row]});
  return heights.empty() ? 0 : rowTop.back() + heights.back();
}

}  // namespace tarvex
