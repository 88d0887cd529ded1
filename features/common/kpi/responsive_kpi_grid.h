// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "features/common/kpi/kpi_tile.h"
#include "features/common/layout/width_layout.h"

namespace Gtk {
class Box;
}

namespace tarvex {

/// @brief Figure tiles in as many columns as the width allows: all in one row
/// from the wide breakpoint on, rows of 3 from the narrow one, rows of 2
/// below it; the tiles of a row share its width equally, 12 apart, and rows
/// are 12 apart, each as high as its tallest tile (kpiGridSlots).
class ResponsiveKpiGrid : public WidthLayout {
 public:
  ResponsiveKpiGrid();
  /// Takes the tiles (managed), in order.
  explicit ResponsiveKpiGrid(const std::vector<Gtk::Widget*>& tiles);

 protected:
  int place(int width, std::vector<Placement>& placements) const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;

 private:
  std::vector<Gtk::Widget*> visibleTiles() const;
  /// Each row's height at that width.
  std::vector<int> rowHeights(int width, bool natural) const;
};

/// The key figures of a record list: a grid named `name` of a KpiTile each, in order.
ResponsiveKpiGrid* kpiTileGrid(const std::string& name, std::vector<KpiTile::Options> tiles);

/// Empties `host` and shows kpiTileGrid(name, tiles) in it.
void showKpiTiles(Gtk::Box& host, const std::string& name, std::vector<KpiTile::Options> tiles);

}  // namespace tarvex
