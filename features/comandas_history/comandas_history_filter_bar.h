// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/box.h>

#include <vector>

#include "core/providers/async_value.h"
#include "core/streams/subscription.h"
#include "presentation/comandas/comandas_history.h"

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

/// @brief The history's filters: the date range and, behind a toggle with a
/// badge counting them, the search, the area and the status, with a button
/// that clears these three.
///
/// Widget names: "history-filter-toggle", "history-filter-count",
/// "history-extra-filters", "history-search", "history-area",
/// "history-status", "history-clear-filters", and ReportFiltersBar's own.
class ComandasHistoryFilterBar : public Gtk::Box {
 public:
  explicit ComandasHistoryFilterBar(ProviderContainer& container);
  ~ComandasHistoryFilterBar() override;

  bool expanded() const { return expanded_; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void onFilter(const ComandasHistoryFilterState& filter);
  void rebuildToggle();
  /// Lays the extra filters out for the width (the search field is kept).
  void rebuildExtras();
  /// Shows the filter's choices in the extra filters.
  void refreshExtras();
  void clearAll();

  ProviderContainer& container_;
  ComandasHistoryFilterState filter_;
  AsyncValue<std::vector<Area>> areas_;
  ReportFiltersBar* dates_ = nullptr;
  Gtk::Box* toggleHost_ = nullptr;
  Gtk::Revealer* revealer_ = nullptr;
  Gtk::Box* extras_ = nullptr;
  Gtk::Entry* search_ = nullptr;
  Gtk::ComboBoxText* area_ = nullptr;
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
