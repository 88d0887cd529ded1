// SPDX-License-Identifier: MIT
#include "features/working_turns_history/working_turns_history_filter_bar.h"

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "features/common/errors/widget_liveness.h"

namespace tarvex {
namespace {

// Ties the filter bar's controls to the shared shift filter state. User input reaches the
// callbacks passed to the base bar, which call setters on the workingTurnsFiltersProvider
// notifier. The listener added in the constructor body then copies the new state into filter_ and
// redraws the bar from it with show(). The status is an optional bool in the state and a string id
// in the control, so one helper turns it into an id and the chooser's callback turns it back.
std::string turnsStatusId(std::optional<bool> isOpen) {
  if (!isOpen) return "";
  return *isOpen ? "open" : "closed";
}

RecordFilterShown shownTurnsFilter(const WorkingTurnsHistoryState& filter) {
  return RecordFilterShown{.range = ReportDateRange{filter.startDate, filter.endDate},
                           .searchQuery = filter.searchQuery,
                           .chosenIds = {turnsStatusId(filter.isOpen)},
                           .activeCount = activeWorkingTurnsFilters(filter)};
}

RecordFilterChoice turnsStatusChoice(ProviderContainer& container) {
  const auto l10n = currentL10n();
  return RecordFilterChoice{
      .name = "turns-history-status",
      .label = std::string(l10n->productStatus()),
      .entries = {{"", std::string(l10n->sTodos())},
                  {"open", std::string(l10n->sAbierto())},
                  {"closed", std::string(l10n->sCerrado())}},
      .onChosen =
          [owner = &container](const std::string& id) {
            std::optional<bool> chosen;
            // An empty id leaves the optional unset, which means no status filter; "open" gives
            // true and any other id false, the reverse of turnsStatusId.
            if (!id.empty()) chosen = id == "open";
            owner->read(workingTurnsFiltersProvider.notifier())->setFilterStatus(chosen);
          }};
}

}  // namespace

WorkingTurnsHistoryFilterBar::WorkingTurnsHistoryFilterBar(ProviderContainer& container)
    : RecordFilterBar(
          Options{.prefix = "turns-history",
                  .searchHint = std::string(currentL10n()->sBuscarPorUsuario()),
                  .onRange =
                      [owner = &container](ReportDateRange range) {
                        owner->read(workingTurnsFiltersProvider.notifier())->setDateRange(range.start, range.end);
                      },
                  .onSearch =
                      [this](std::string text) {
                        // Text equal to the stored query is dropped, so an echo of the current
                        // state does not set it again.
                        if (text != filter_.searchQuery)
                          container_.read(workingTurnsFiltersProvider.notifier())->setSearchQuery(std::move(text));
                      },
                  .onClearAll =
                      [owner = &container] {
                        auto filter = owner->read(workingTurnsFiltersProvider.notifier());
                        filter->setFilterStatus(std::nullopt);
                        filter->setSearchQuery("");
                      },
                  .searchKeepsFilterText = true},
          {turnsStatusChoice(container)}, shownTurnsFilter(container.read(workingTurnsFiltersProvider))),
      container_(container),
      filter_(container.read(workingTurnsFiltersProvider)) {
  subscriptions_ += container_.listen(workingTurnsFiltersProvider, [this](const WorkingTurnsHistoryState& filter) {
    // filter_ is replaced before show(), so a search callback raised during the redraw compares
    // against the new query, not the old one.
    filter_ = filter;
    show(shownTurnsFilter(filter));
  });
}

WorkingTurnsHistoryFilterBar::~WorkingTurnsHistoryFilterBar() { WidgetLiveness(*this).end(); }

}  // namespace tarvex
