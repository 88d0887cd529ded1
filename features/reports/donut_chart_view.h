// SPDX-License-Identifier: MIT
#pragma once
// A ring of slices drawn with cairo, each sized by its value and titled with
// its whole-percent share in the text colour of its slice.
#include <gtkmm/drawingarea.h>

#include <memory>

#include "core/async/clock.h"
#include "core/streams/subscription.h"
#include "presentation/reports/donut_chart_data.h"

namespace tarvex {

/// Slices 50 thick around a hole of 40 (smaller when the area is), 2 apart,
/// clockwise from the top; made for each new figure, its slices grow into
/// place over 150 ms, linearly. Widget name: "donut-chart".
class DonutChartView : public Gtk::DrawingArea {
 public:
  explicit DonutChartView(DonutChart chart, std::shared_ptr<Clock> clock = systemClock());
  const DonutChart& chart() const { return chart_; }
  /// How much of the ring the slices cover now, 0 … 1.
  double grown() const { return grown_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  DonutChart chart_;
  std::shared_ptr<Clock> clock_;
  Clock::TimePoint started_;
  double grown_ = 0;
  Subscription ticks_;
};

}  // namespace tarvex
