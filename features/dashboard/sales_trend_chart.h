// SPDX-License-Identifier: MIT
#pragma once
// The trend of the daily sales under today's total: one point per day with
// sales, opening on the last seven, zoomable; an empty area while the
// history loads, fails, is empty or sold nothing.
#include <gtkmm/bin.h>
#include <gtkmm/box.h>

#include "core/streams/subscription.h"
#include "features/common/layout/height_for_width.h"

namespace tarvex {

class ProviderContainer;
class ZoomableLineChart;

/// Its child at the full width offered and 100 px high from 200 px of width,
/// 80 px below.
class TrendChartFrame : public HeightForWidth<Gtk::Bin> {
 public:
  TrendChartFrame();

 protected:
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
};

/// Widget names: "dashboard-trend" (the frame), "dashboard-trend-chart" (the
/// line chart, present only with a line), "dashboard-trend-empty".
class SalesTrendChart : public Gtk::Box {
 public:
  explicit SalesTrendChart(ProviderContainer& container);

 private:
  TrendChartFrame* frame_ = nullptr;
  ZoomableLineChart* chart_ = nullptr;
  Subscription history_;
};

}  // namespace tarvex
