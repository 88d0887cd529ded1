// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/box.h>

#include <functional>
#include <string>

#include "presentation/filters/report_date_range.h"

namespace Gtk {
class Button;
class Entry;
class Revealer;
}  // namespace Gtk

namespace tarvex {

class ReportFiltersBar;

/// @brief The filter bar of the sales and returns lists: the date range with,
/// at its end, a toggle carrying the number of further filters set; the toggle
/// shows a panel with the search field, the list's own drop-downs (added to
/// choices()) and a clear-all button while any of them is set.
///
/// Widget names, after the given prefix: "<p>-filter-toggle", "<p>-filter-count",
/// "<p>-extra-filters", "<p>-search", "<p>-clear-filters", and ReportFiltersBar's own.
class ExtraFiltersBar : public Gtk::Box {
 public:
  struct Options {
    std::string prefix;
    ReportDateRange range{};
    std::function<void(ReportDateRange)> onRangeChanged;
    std::string searchHint;
    std::function<void(const std::string&)> onSearchChanged;
    /// The panel's clear-all: the field is emptied first.
    std::function<void()> onClearAll;
  };
  explicit ExtraFiltersBar(Options options);

  /// Where the list puts its drop-downs, in order.
  Gtk::Box& choices() { return *choices_; }
  void setRange(const ReportDateRange& range);
  /// The badge and the clear-all button follow the count.
  void setActiveCount(int count);
  /// An empty search in the filter empties the field (after a clear-all).
  void followSearch(const std::string& searchQuery);
  bool expanded() const { return expanded_; }

 private:
  void rebuildToggle();

  Options options_;
  ReportFiltersBar* dates_ = nullptr;
  Gtk::Box* toggleHost_ = nullptr;
  Gtk::Revealer* revealer_ = nullptr;
  Gtk::Entry* search_ = nullptr;
  Gtk::Box* choices_ = nullptr;
  Gtk::Button* clear_ = nullptr;
  int active_ = 0;
  bool expanded_ = false;
};

}  // namespace tarvex
