// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/box.h>

#include <vector>

#include "core/providers/async_value.h"
#include "core/streams/subscription.h"
#include "presentation/working_turns_history/working_turns_history.h"

namespace Gtk {
class ComboBoxText;
class Entry;
class Label;
class Revealer;
}  // namespace Gtk

namespace tarvex {

class ProviderContainer;
class ReportFiltersBar;
class IconGlyph;

/// @brief The shift history's filters: the date range and, behind a toggle
/// with a badge counting them, the search by user and the status, with a
/// button that clears those two (the dates stay).
///
/// Widget names: "turns-history-filter-toggle", "turns-history-filter-count",
/// "turns-history-extra-filters", "turns-history-search",
/// "turns-history-status", "turns-history-clear-filters", and ReportFiltersBar's own.
class WorkingTurnsHistoryFilterBar : public Gtk::Box {
 public:
  explicit WorkingTurnsHistoryFilterBar(ProviderContainer& container);
  ~WorkingTurnsHistoryFilterBar() override;

  bool expanded() const { return expanded_; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void onFilter(const WorkingTurnsHistoryState& filter);
  void rebuildToggle();
  /// Lays the extra filters out for the width (the search field is kept).
  void rebuildExtras();
  /// Shows the filter's choices in the extra filters.
  void refreshExtras();
  void clearAll();

  ProviderContainer& container_;
  WorkingTurnsHistoryState filter_;
    ReportFiltersBar* dates_ = nullptr;
  Gtk::Box* toggleHost_ = nullptr;
  Gtk::Revealer* revealer_ = nullptr;
  Gtk::Box* extras_ = nullptr;
  Gtk::Entry* search_ = nullptr;
  Gtk::ComboBoxText* status_ = nullptr;
  Gtk::Widget* clear_ = nullptr;
  bool refreshing_ = false;
  bool expanded_ = false;
  bool wide_ = false;
  bool narrow_ = false;
  int width_ = 0;
  SubscriptionBag subscriptions_;
};

}  // namespace tarvex
