// SPDX-License-Identifier: MIT
#include "presentation/working_turns_history/working_turns_history.h"

#include "core/l10n/app_localizations.h"
#include "core/streams/combinators.h"
#include "presentation/working_turns_history/turn_details_format.h"
#include "repositories/working_turns/working_turn_repository_provider.h"

namespace tarvex {

// Holds the filters of the shift history and loads the shifts that match them. The history
// provider watches the filters, so a change there starts a new repository watch, and each list
// that arrives is put into a copy of the filter that asked for it. The table columns keep sort
// values apart from the shown text where the two differ.
const NotifierProvider<WorkingTurnsFilters> workingTurnsFiltersProvider(
    [](Ref&) { return std::make_shared<WorkingTurnsFilters>(); },
    {.autoDispose = true, .name = "workingTurnsFiltersProvider"});

const StreamProvider<WorkingTurnsHistoryState> workingTurnsHistoryProvider(
    [](Ref& ref) -> Stream<WorkingTurnsHistoryState> {
      WorkingTurnsHistoryState filter = ref.watch(workingTurnsFiltersProvider);
      // The state type carries both filters and rows; clearing the rows keeps an old list from
      // being captured and copied with every result below.
      filter.workingTurns.clear();
      // The end date goes first and the start date last, so take care with the argument order.
      auto source = ref.watch(workingTurnRepositoryProvider)
                        ->watchWorkingTurns(filter.endDate, filter.isOpen, filter.searchQuery, filter.startDate);
      // Captured by value, because the local is gone by the time the stream delivers. Each result
      // thus carries the filter it was queried with.
      return map(source, [filter](const std::vector<WorkingTurnWithUser>& turns) {
        WorkingTurnsHistoryState loaded = filter;
        loaded.workingTurns = turns;
        return loaded;
      });
    },
    {.autoDispose = true, .name = "workingTurnsHistoryProvider"});

int activeWorkingTurnsFilters(const WorkingTurnsHistoryState& filter) {
  // The dates do not count: open shifts only plus a search gives 2, a date range alone gives 0.
  return (filter.isOpen ? 1 : 0) + (filter.searchQuery.empty() ? 0 : 1);
}

std::vector<SortableColumn<WorkingTurnWithUser>> workingTurnsHistoryColumns(const AppLocalizations& l10n) {
  using Row = WorkingTurnWithUser;
  std::vector<SortableColumn<Row>> columns;
  columns.push_back({.label = std::string(l10n.sUsuario()),
                     .sortValue = [](const Row& r) -> TableSortValue { return r.user.name; },
                     .minWidth = 120});
  // Sorts by the moment, not the shown text, which starts with the day: as text, 02/01/2025 would
  // come before 03/12/2024.
  columns.push_back({.label = std::string(l10n.rangeStart()),
                     .sortValue = [](const Row& r) -> TableSortValue { return r.workingTurn.startTime; },
                     .displayValue = [](const Row& r) { return formatTurnDateTime(r.workingTurn.startTime); },
                     .minWidth = 120});
  // An open shift sorts as the first instant of 1970, local time.
  columns.push_back({.label = std::string(l10n.sFin()),
                     .sortValue = [](const Row& r) -> TableSortValue {
                       if (r.workingTurn.endTime) return *r.workingTurn.endTime;
                       // tm_year counts from 1900, so 70 is 1970, and the zeroed month is January.
                       // The -1 lets mktime decide whether daylight saving applies.
                       std::tm epoch{};
                       epoch.tm_year = 70;
                       epoch.tm_mday = 1;
                       epoch.tm_isdst = -1;
                       return DateTime::fromSeconds(static_cast<std::int64_t>(std::mktime(&epoch)));
                     },
                     .displayValue = [](const Row& r) {
                       return r.workingTurn.endTime ? formatTurnDateTime(*r.workingTurn.endTime) : std::string("—");
                     },
                     .minWidth = 120});
  columns.push_back({.label = std::string(l10n.sDuracion()),
                     .sortValue = [](const Row& r) -> TableSortValue { return r.duration(); },
                     .minWidth = 120});
  columns.push_back({.label = std::string(l10n.productStatus()),
                     .sortValue = [](const Row& r) -> TableSortValue {
                       // Open shifts give 0 and closed ones 1, so ascending order puts the running
                       // ones first.
                       return std::int64_t{r.workingTurn.endTime ? 1 : 0};
                     },
                     .minWidth = 120});
  columns.push_back({.label = std::string(l10n.sVentas()),
                     .sortValue = [](const Row& r) -> TableSortValue { return r.workingTurn.accumulatedSales; },
                     .numeric = true,
                     .minWidth = 120});
  return columns;
}

}  // namespace tarvex
