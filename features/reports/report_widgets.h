// SPDX-License-Identifier: MIT
#pragma once
// The frame of the report tabs: the section header, the titled chart card,
// the grid that sets cards side by side where the width allows, and the
// box a figure shows while it loads, fails or is empty.
#include <gtkmm/box.h>

#include <string>
#include <vector>

#include "features/reports/chart_bars.h"
#include "features/common/layout/width_layout.h"

namespace tarvex {

class ReportSectionHeader : public Gtk::Box {
 public:
  ReportSectionHeader(int icon, const std::string& title, const std::string& subtitle);
};

class ReportChartCard : public Gtk::Box {
 public:
  /// `child` is a managed widget the card takes.
  ReportChartCard(const std::string& title, int icon, const std::string& description, Gtk::Widget& child);
};

/// Two cards a row from 1024 wide, each half the row and aligned at the
/// top, a last one alone across the whole row; one a row below 1024; 16
/// between cards and between rows. Cards go in with add().
class ReportChartGrid : public WidthLayout {
 public:
  ReportChartGrid();

 protected:
  int place(int width, std::vector<Placement>& placements) const override;
};

/// A centred text (or spinner) in a box of the chart's height.
Gtk::Widget* reportChartMessage(const std::string& text, int height);
Gtk::Widget* reportChartLoading(int height);

/// A short list's card: a title row with a count pill, then the rows. A
/// tone ("error") colours the title's icon and the pill. Names: the pill
/// "report-count-pill".
Gtk::Box* reportListCard(const std::string& title, int icon, std::size_t count, const char* tone = nullptr);

}  // namespace tarvex
