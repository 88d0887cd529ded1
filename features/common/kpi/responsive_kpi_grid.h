// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "features/common/layout/width_layout.h"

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
  int minimumWidth() const override;
  void preferredWidth(int& minimum, int& natural) const override;

 private:
  std::vector<Gtk::Widget*> visibleTiles() const;
};

}  // namespace tarvex
