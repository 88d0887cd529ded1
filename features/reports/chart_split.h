// SPDX-License-Identifier: MIT
#pragma once
// A chart with its legend: from 440 wide side by side, the chart taking
// three parts and the legend two, 12 apart, the legend centred in the row's
// height; narrower, the chart in a box 180 high with the legend 16 below.
#include "features/common/layout/width_layout.h"

namespace tarvex {

class ChartSplit : public WidthLayout {
 public:
  /// `chart` and `legend` are managed widgets the split takes.
  ChartSplit(Gtk::Widget& chart, Gtk::Widget& legend, int rowHeight);
  bool isSideBySide() const { return sideBySide_; }

 protected:
  int place(int width, std::vector<Placement>& placements) const override;

 private:
  Gtk::Widget* chart_;
  Gtk::Widget* legend_;
  int rowHeight_;
  mutable bool sideBySide_ = false;
};

}  // namespace tarvex
