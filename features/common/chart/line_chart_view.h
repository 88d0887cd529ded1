// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/drawingarea.h>

#include <optional>

#include "presentation/chart/line_chart_data.h"

namespace tarvex {

/// @brief A line chart drawn with cairo: the grid, the lines (with their
/// filled areas and dots) and the axes' labels of a LineChartData, mapped
/// onto the widget; whatever lies outside the data's bounds is clipped.
/// With a tooltip function, the points under the pointer get a tooltip.
class LineChartView : public Gtk::DrawingArea {
 public:
  LineChartView();

  void setData(LineChartData data);
  const LineChartData& data() const { return data_; }
  /// As a pointer at that x would (none: the pointer left).
  void touchAt(std::optional<double> x);

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  bool on_motion_notify_event(GdkEventMotion* event) override;
  bool on_leave_notify_event(GdkEventCrossing* event) override;

 private:
  void drawGrid(const Cairo::RefPtr<Cairo::Context>& cr, const ChartPlotMapping& mapping) const;
  void drawLines(const Cairo::RefPtr<Cairo::Context>& cr, const ChartPlotMapping& mapping) const;
  void drawReferenceLines(const Cairo::RefPtr<Cairo::Context>& cr, const ChartPlotMapping& mapping);
  void drawLabels(const Cairo::RefPtr<Cairo::Context>& cr, const ChartPlotMapping& mapping);
  void drawTooltip(const Cairo::RefPtr<Cairo::Context>& cr, const ChartPlotMapping& mapping);

  LineChartData data_;
  std::optional<double> pointerX_;
};

}  // namespace tarvex
