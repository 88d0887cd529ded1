// SPDX-License-Identifier: MIT
#pragma once
// The filter bar of the record lists (purchases, waste, expenses, the kitchen
// order and shift histories): the date range
// (left out for the fixed expenses) and,
// behind a toggle with a badge counting them, a search field and choice
// lists, with a button that clears every filter (the dates too). The screen
// owns the filter: the bar reports each choice and is handed the filter back.

#include <gtkmm/box.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/providers/async_value.h"
#include "data/tables/users.h"
#include "presentation/filters/report_date_range.h"

namespace Gtk {
class ComboBoxText;
class Entry;
class Grid;
class ProgressBar;
class Revealer;
}  // namespace Gtk

namespace tarvex {

class ReportFiltersBar;

struct RecordFilterChoice {
  std::string name{};   ///< the list's widget name
  std::string label{};  ///< its tooltip and title
  /// (id, text) in order; the first, with id "", means no choice.
  std::vector<std::pair<std::string, std::string>> entries{};
  std::function<void(std::string id)> onChosen{};
  /// Shown in place of the list: a progress bar while loading, an error text.
  bool loading = false;
  std::optional<std::string> error{};
  /// How many parts of a wide row it takes.
  int parts = 2;
};

/// The list of the users named `name`: "All users" first, then each user by
/// id; loading while there are no users yet, an error after they failed.
RecordFilterChoice userFilterChoice(std::string name, const std::optional<std::vector<User>>& users, bool failed,
                                    std::function<void(std::string)> onChosen);

/// The text a choice list shows when its entries failed ("Error").
std::string recordFilterErrorText();

/// The list named `name` of `items`: `allLabel` first (id ""), then the
/// (id, text) that `entry` gives for each item, leaving out those it gives
/// none for; loading while they load, the error text after they failed.
template <class Item, class Entry>
RecordFilterChoice listFilterChoice(std::string name, std::string label, std::string allLabel,
                                    const AsyncValue<std::vector<Item>>& items, Entry entry,
                                    std::function<void(std::string)> onChosen) {
  RecordFilterChoice choice{.name = std::move(name), .label = std::move(label), .entries = {},
                            .onChosen = std::move(onChosen)};
  choice.entries.emplace_back("", std::move(allLabel));
  if (items.hasError()) {
    choice.error = recordFilterErrorText();
  } else if (items.isLoading()) {
    choice.loading = true;
  } else {
    for (const Item& item : items.value()) {
      std::optional<std::pair<std::string, std::string>> shown = entry(item);
      if (shown) choice.entries.push_back(std::move(*shown));
    }
  }
  return choice;
}

/// An id chosen in a list: none for "" (the list's "All").
inline std::optional<std::string> chosenFilterId(std::string id) {
  return id.empty() ? std::nullopt : std::optional<std::string>(std::move(id));
}

/// The grid of a wide filter line: columns of one width, 8 apart, taking the
/// line's width; each field spans its share of columns.
Gtk::Grid* wideFilterGrid();

/// What the bar shows of the screen's filter.
struct RecordFilterShown {
  ReportDateRange range{};
  std::string searchQuery{};
  std::vector<std::string> chosenIds{};  ///< one per choice list
  int activeCount = 0;
};

/// Widget names, from the prefix P: "P-filter-toggle", "P-filter-count",
/// "P-extra-filters", "P-search", "P-clear-filters", the choices' own, and
/// ReportFiltersBar's.
class RecordFilterBar : public Gtk::Box {
 public:
  struct Options {
    std::string prefix;
    std::string searchHint;
    std::function<void(ReportDateRange)> onRange;
    std::function<void(std::string)> onSearch;
    std::function<void()> onClearAll;
    /// Off: no date range, only the toggle and what it shows.
    bool withDates = true;
    /// On: the search field starts with the filter's text rather than empty.
    bool searchKeepsFilterText = false;
  };
  RecordFilterBar(Options options, std::vector<RecordFilterChoice> choices, RecordFilterShown shown);
  ~RecordFilterBar() override;

  /// The screen's filter changed.
  void show(RecordFilterShown shown);
  /// A choice list's entries or loading state changed (the users arrived).
  void setChoice(std::size_t index, RecordFilterChoice choice);
  bool expanded() const { return expanded_; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void rebuildToggle();
  void rebuildExtras();
  void refreshChoices();

  Options options_;
  std::vector<RecordFilterChoice> choices_;
  RecordFilterShown shown_;
  ReportFiltersBar* dates_ = nullptr;
  Gtk::Box* toggleHost_ = nullptr;
  Gtk::Revealer* revealer_ = nullptr;
  Gtk::Box* extras_ = nullptr;
  Gtk::Entry* search_ = nullptr;
  std::vector<Gtk::ComboBoxText*> lists_;
  Gtk::Widget* clear_ = nullptr;
  bool refreshing_ = false;
  bool expanded_ = false;
  bool wide_ = false;
  bool narrow_ = false;
};

}  // namespace tarvex
