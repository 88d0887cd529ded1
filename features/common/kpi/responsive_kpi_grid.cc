// SPDX-License-Identifier: MIT
#include "features/common/kpi/responsive_kpi_grid.h"

#include <gtkmm/box.h>

#include <algorithm>

#include "features/common/drawing/children_clip.h"
#include "features/common/kit/clear_children.h"
#include "presentation/layout/kpi_grid_layout.h"

namespace tarvex {

ResponsiveKpiGrid::ResponsiveKpiGrid() {
  set_has_window(false);
  set_redraw_on_allocate(false);
  set_name("kpi-grid");
}

ResponsiveKpiGrid::ResponsiveKpiGrid(const std::vector<Gtk::Widget*>& tiles) : ResponsiveKpiGrid() {
  for (Gtk::Widget* tile : tiles) append(*tile);
}

ResponsiveKpiGrid::~ResponsiveKpiGrid() {
  const std::vector<Gtk::Widget*> tiles = tiles_;
  tiles_.clear();
  for (Gtk::Widget* tile : tiles) tile->unparent();
}

ResponsiveKpiGrid* kpiTileGrid(const std::string& name, std::vector<KpiTile::Options> tiles) {
  auto* grid = Gtk::make_managed<ResponsiveKpiGrid>();
  grid->set_name(name);
  for (KpiTile::Options& tile : tiles) grid->append(*Gtk::make_managed<KpiTile>(std::move(tile)));
  return grid;
}

void showKpiTiles(Gtk::Box& host, const std::string& name, std::vector<KpiTile::Options> tiles) {
  clearChildren(host);
  host.pack_start(*kpiTileGrid(name, std::move(tiles)), Gtk::PACK_SHRINK);
  host.show_all();
}

void ResponsiveKpiGrid::append(Gtk::Widget& tile) {
  Gtk::manage(&tile);
  add(tile);
}

std::vector<Gtk::Widget*> ResponsiveKpiGrid::visibleTiles() const {
  std::vector<Gtk::Widget*> shown;
  for (Gtk::Widget* tile : tiles_)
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
  const int fewest = std::min<int>(2, static_cast<int>(tiles.size()));
  minimum = fewest * widest + std::max(0, fewest - 1) * kKpiGridGap;
  natural = std::max(minimum, sum + std::max(0, static_cast<int>(tiles.size()) - 1) * kKpiGridGap);
}

std::vector<int> ResponsiveKpiGrid::rowHeights(int width, bool natural) const {
  const auto tiles = visibleTiles();
  const auto slots = kpiGridSlots(static_cast<int>(tiles.size()), width);
  std::vector<int> heights;
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    int min = 0;
    int nat = 0;
    tiles[i]->get_preferred_height_for_width(std::max(1, slots[i].width), min, nat);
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

void ResponsiveKpiGrid::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  const auto tiles = visibleTiles();
  const auto slots = kpiGridSlots(static_cast<int>(tiles.size()), allocation.get_width());
  const auto heights = rowHeights(allocation.get_width(), true);
  std::vector<int> rowTop(heights.size(), 0);
  for (std::size_t row = 1; row < heights.size(); ++row) rowTop[row] = rowTop[row - 1] + heights[row - 1] + kKpiGridGap;
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    Gtk::Allocation child(allocation.get_x() + slots[i].x, allocation.get_y() + rowTop[slots[i].row],
                          std::max(1, slots[i].width), std::max(1, heights[slots[i].row]));
    tiles[i]->size_allocate(child);
  }
  clipAroundChildren(*this, allocation);
}

void ResponsiveKpiGrid::forall_vfunc(gboolean, GtkCallback callback, gpointer data) {
  const std::vector<Gtk::Widget*> tiles = tiles_;  // the callback may remove one
  for (Gtk::Widget* tile : tiles) callback(tile->gobj(), data);
}

void ResponsiveKpiGrid::on_add(Gtk::Widget* child) {
  tiles_.push_back(child);
  child->set_parent(*this);
  if (get_visible()) queue_resize();
}

void ResponsiveKpiGrid::on_remove(Gtk::Widget* child) {
  auto found = std::find(tiles_.begin(), tiles_.end(), child);
  if (found == tiles_.end()) return;
  tiles_.erase(found);
  const bool wasVisible = child->get_visible();
  child->unparent();
  if (wasVisible && get_visible()) queue_resize();
}

GType ResponsiveKpiGrid::child_type_vfunc() const { return Gtk::Widget::get_type(); }

}  // namespace tarvex
