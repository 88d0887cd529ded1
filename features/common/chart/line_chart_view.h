// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/drawingarea.h>

#include <memory>
#include <optional>

#include "core/async/clock.h"
#include "core/streams/subscription.h"
#include "presentation/chart/line_chart_data.h"

namespace tarvex {

/// @brief A line chart drawn with cairo: the grid, the lines (with their
/// filled areas and dots) and the axes' labels of a LineChartData, mapped
/// onto the widget; whatever lies outside the data's bounds is clipped.
/// With a tooltip function, the points under the pointer get a tooltip.
/// A change to a chart of the same shape moves its points and bounds to the
/// new ones over 150 ms, linearly; any other change is drawn at once.
class LineChartView : public Gtk::DrawingArea {
 public:
  explicit LineChartView(std::shared_ptr<Clock> clock = systemClock());

  void setData(LineChartData data);
  /// The chart last given.
  const LineChartData& data() const { return target_; }
  /// What is drawn now: the chart last given, or one on the way to it.
  const LineChartData& shown() const { return data_; }
  bool changing() const { return ticks_.isActive(); }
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

  void stepChange();

  std::shared_ptr<Clock> clock_;
  LineChartData data_;
  LineChartData target_;
  LineChartData from_;
  bool given_ = false;
  Clock::TimePoint changeStarted_;
  Subscription ticks_;
  std::optional<double> pointerX_;
};

}  // namespace tarvex
