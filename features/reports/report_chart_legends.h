// SPDX-License-Identifier: MIT
#pragma once
// The legends of the report charts: a centred, wrapping row of marks and
// labels under a line chart, and one donut legend line with its amount and
// share.
#include <gtkmm/box.h>

#include <string>
#include <vector>

#include "features/common/layout/width_layout.h"
#include "presentation/reports/report_chart_data.h"

namespace tarvex {

class ProviderContainer;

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
