// SPDX-License-Identifier: MIT
#pragma once
// A ring of slices drawn with cairo, each sized by its value and titled with
// its whole-percent share in the text colour of its slice.
#include <gtkmm/drawingarea.h>

#include "presentation/reports/donut_chart_data.h"

namespace tarvex {

/// Slices 50 thick around a hole of 40 (smaller when the area is), 2 apart,
/// clockwise from the top. Widget name: "donut-chart".
class DonutChartView : public Gtk::DrawingArea {
 public:
  explicit DonutChartView(DonutChart chart);
  const DonutChart& chart() const { return chart_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  DonutChart chart_;
};

}  // namespace tarvex
