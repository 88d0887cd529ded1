// SPDX-License-Identifier: MIT
#pragma once
// The legends of the report charts: a centred, wrapping row of marks and
// labels under a line chart, and one donut legend line with its amount and
// share.
#include <gtkmm/box.h>
#include <gtkmm/drawingarea.h>

#include <string>
#include <vector>

#include "features/common/layout/width_layout.h"
#include "presentation/reports/report_chart_data.h"

namespace tarvex {

class ProviderContainer;

/// A filled dot of `size`, or for a dashed series three bars of 4 by 2, 2 apart.
class LegendMark : public Gtk::DrawingArea {
 public:
  LegendMark(Argb colour, bool dashed, int size);
  Argb colour() const { return colour_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  Argb colour_;
  bool dashed_;
};

/// Widget names: "report-chart-legend"; each label "report-chart-legend-label".
class ReportChartLegend : public WidthLayout {
 public:
  explicit ReportChartLegend(const std::vector<ChartLegendEntry>& entries);

 protected:
  int place(int width, std::vector<Placement>& placements) const override;
};

/// A dot of the slice's colour and its label, then the amount and below it
/// the share of the total. Widget names: "donut-legend-<key>", its share
/// "donut-legend-share".
class DonutLegendItem : public Gtk::Box {
 public:
  DonutLegendItem(ProviderContainer& container, Argb colour, const std::string& label, double value, double total);
};

}  // namespace tarvex
