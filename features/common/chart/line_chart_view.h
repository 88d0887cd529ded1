// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/drawingarea.h>

#include "presentation/chart/line_chart_data.h"

namespace tarvex {

/// @brief A line chart drawn with cairo: the grid, the lines (with their
/// filled areas and dots) and the axes' labels of a LineChartData, mapped
/// onto the widget; whatever lies outside the data's bounds is clipped.
class LineChartView : public Gtk::DrawingArea {
 public:
  LineChartView();

  void setData(LineChartData data);
  const LineChartData& data() const { return data_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  void drawGrid(const Cairo::RefPtr<Cairo::Context>& cr, const ChartPlotMapping& mapping) const;
  void drawLines(const Cairo::RefPtr<Cairo::Context>& cr, const ChartPlotMapping& mapping) const;
  void drawLabels(const Cairo::RefPtr<Cairo::Context>& cr, const ChartPlotMapping& mapping);

  LineChartData data_;
};

}  // namespace tarvex
