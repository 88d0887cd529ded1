// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/box.h>

#include <functional>
#include <memory>

#include "features/common/kit/idle_once.h"
#include "presentation/filters/report_date_range.h"
#include "presentation/layout/settled_width.h"

namespace tarvex {

class AsyncScope;
class Clock;

/// @brief The date filter above a report or a filtered list: the range the
/// screen filters by, the quick presets, a custom range from a dialog and a
/// button that clears it. The screen owns the range: every change goes to
/// `onRangeChanged`, and the screen hands the new range back with setRange.
///
/// From a width of 600 the full layout (chips that wrap), below it the
/// compact one (a drop-down of the presets).
///
/// Widget names: "report-filters-bar", "filters-full", "filters-compact",
/// "filters-range-chip", "filters-preset-today", "filters-preset-thisWeek",
/// "filters-preset-thisMonth", "filters-dropdown", "filters-dropdown-label",
/// "filters-option-<all|today|thisWeek|thisMonth|custom>", "filters-clear",
/// and in the dialog "filters-range-start", "filters-range-end",
/// "filters-range-accept".
class ReportFiltersBar : public Gtk::Box {
 public:
  struct Options {
    ReportDateRange range{};
    std::function<void(ReportDateRange)> onRangeChanged{};
    /// Shown first (a managed widget the bar keeps).
    Gtk::Widget* leading = nullptr;
    /// "Now" of the presets; the system's clock when none.
    std::shared_ptr<Clock> clock{};
  };
  explicit ReportFiltersBar(Options options);
  ~ReportFiltersBar() override;

  void setRange(ReportDateRange range);
  const ReportDateRange& range() const { return range_; }
  bool isCompact() const { return compact_; }
  /// The highlighted preset now.
  ReportDatePreset activePreset();

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void rebuild();
  Gtk::Widget* buildFull();
  Gtk::Widget* buildCompact();
  Gtk::Widget* makeClearButton(int iconSize);
  Gtk::Widget* presetDropdownItem(ReportDatePreset preset, ReportDatePreset active, DateTime now);
  void choosePreset(ReportDatePreset preset, DateTime now);
  void clearRange();
  void pickDateRange();
  DateTime now() const;
  void releaseLeading();

  ReportDateRange range_;
  std::function<void(ReportDateRange)> onRangeChanged_;
  Gtk::Widget* leading_ = nullptr;
  std::shared_ptr<Clock> clock_;
  ReportPresetChoice choice_;
  SettledWidth offered_;
  bool compact_ = false;
  bool built_ = false;
  bool compactPending_ = false;
  // Not while the window is being laid out: the next idle builds the other layout.
  IdleOnce relayout_{*this, [this] {
    compact_ = compactPending_;
    rebuild();
  }};
  Gtk::Widget* layout_ = nullptr;
  std::unique_ptr<AsyncScope> dialogs_;
};

}  // namespace tarvex
