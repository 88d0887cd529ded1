// SPDX-License-Identifier: MIT
#pragma once
// The frame of the report tabs: the section header, the titled chart card,
// the grid that sets cards side by side where the width allows, the ranked
// bar row and the box a figure shows while it loads, fails or is empty.
#include <gtkmm/box.h>
#include <gtkmm/flowbox.h>

#include <string>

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

/// Two cards a row from 1024 wide, one a row below.
class ReportChartGrid : public Gtk::FlowBox {
 public:
  ReportChartGrid();
  void add(Gtk::Widget& card);
};

/// A label, a bar filled to `fraction` (0…1) and the value text.
class ChartBarRow : public Gtk::Box {
 public:
  ChartBarRow(const std::string& label, double fraction, const std::string& value);
};

/// A centred text (or spinner) in a box of the chart's height.
Gtk::Widget* reportChartMessage(const std::string& text, int height);
Gtk::Widget* reportChartLoading(int height);

/// A short list's card: a title row with a count pill, then the rows.
Gtk::Box* reportListCard(const std::string& title, int icon, std::size_t count);

}  // namespace tarvex
