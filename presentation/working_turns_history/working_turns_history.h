// SPDX-License-Identifier: MIT
#pragma once
// The shift history without its widgets: the filter, the list for it and
// the columns of its table and exports.

#include <optional>
#include <string>
#include <vector>

#include "core/providers/provider.h"
#include "data/models/working_turn_with_user.h"
#include "data/types/date_time.h"
#include "presentation/filters/list_filter.h"
#include "presentation/table/sortable_column.h"

namespace tarvex {

class AppLocalizations;

/// The filter and, once loaded, the shifts that match it, newest start first.
struct WorkingTurnsHistoryState {
  std::string searchQuery{};  ///< as typed: the opener's name contains it
  std::optional<bool> isOpen{};
  std::optional<DateTime> startDate{};
  std::optional<DateTime> endDate{};  ///< through the end of its day
  std::vector<WorkingTurnWithUser> workingTurns{};
  bool operator==(const WorkingTurnsHistoryState&) const = default;
};

/// @brief The history's filter; disposed with the screen, so each visit
/// starts with every shift.
class WorkingTurnsFilters : public ListFilter<WorkingTurnsHistoryState> {
 public:
  void setFilterStatus(std::optional<bool> isOpen) { setField(&WorkingTurnsHistoryState::isOpen, isOpen); }
  void setDateRange(std::optional<DateTime> start, std::optional<DateTime> end) { setDates(start, end); }
};

extern const NotifierProvider<WorkingTurnsFilters> workingTurnsFiltersProvider;

/// The shifts of the filter, again on every change of the shifts or users.
extern const StreamProvider<WorkingTurnsHistoryState> workingTurnsHistoryProvider;

/// The status and the search count one each when set (the date range does not).
int activeWorkingTurnsFilters(const WorkingTurnsHistoryState& filter);

/// User, start, end, duration, status and sales; the sort values are what
/// the exports write.
std::vector<SortableColumn<WorkingTurnWithUser>> workingTurnsHistoryColumns(const AppLocalizations& l10n);

}  // namespace tarvex
