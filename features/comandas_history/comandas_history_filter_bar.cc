// SPDX-License-Identifier: MIT
#include "features/comandas_history/comandas_history_filter_bar.h"

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "features/common/errors/widget_liveness.h"
#include "repositories/areas/area_providers.h"

namespace tarvex {
namespace {

// Ties the general record filter bar to the history's filter state, which lives in
// comandasHistoryFilterProvider. Control runs in a circle: a control's callback writes to the
// provider's notifier, and the listener set up in the constructor stores the new state in filter_
// and shows it on the controls. Choices are matched by position, area first and status second, so
// chosenIds, the list given to the base class and the index passed to setChoice must keep the same
// order. An unset area or status travels as an empty id.
RecordFilterShown shownHistoryFilter(const ComandasHistoryFilterState& filter) {
  return RecordFilterShown{
      .range = ReportDateRange{filter.startDate, filter.endDate},
      .searchQuery = filter.searchQuery,
      .chosenIds = {filter.areaId.value_or(""), filter.status ? std::string(enumName(*filter.status)) : std::string()},
      .activeCount = activeComandaHistoryFilters(filter)};
}

// Entry ids are the enum names, so a choice survives the round trip: enumName writes the id and
// enumByName turns it back into the status. The first entry has the empty id, which onChosen maps
// to no status at all.
RecordFilterChoice historyStatusChoice(ProviderContainer& container) {
  const auto l10n = currentL10n();
  RecordFilterChoice choice{.name = "history-status", .label = std::string(l10n->productStatus())};
  choice.entries.emplace_back("", std::string(l10n->sTodos()));
  for (ComandaStatus status : comandaHistoryStatusChoices()) choice.entries.emplace_back(std::string(enumName(status)), label(status));
  // The callback holds the container's address rather than a bar, since this function runs before
  // the bar's own members exist. The container must therefore outlive the bar.
  choice.onChosen = [owner = &container](const std::string& id) {
    std::optional<ComandaStatus> chosen;
    if (!id.empty()) chosen = enumByName<ComandaStatus>(id);
    owner->read(comandasHistoryFilterProvider.notifier())->setStatus(chosen);
  };
  return choice;
}

}  // namespace

ComandasHistoryFilterBar::ComandasHistoryFilterBar(ProviderContainer& container)
    : RecordFilterBar(
          Options{.prefix = "history",
                  .searchHint = std::string(currentL10n()->sBuscarComandas()),
                  .onRange =
                      [owner = &container](ReportDateRange range) {
                        owner->read(comandasHistoryFilterProvider.notifier())->setDateRange(range.start, range.end);
                      },
                  .onSearch =
                      [this](std::string text) {
                        // Text equal to the stored query is not sent again. The comparison reads
                        // filter_, which is initialised only after the base class, so this
                        // callback must not run during the base's construction.
                        if (text != filter_.searchQuery)
                          container_.read(comandasHistoryFilterProvider.notifier())->setSearchQuery(std::move(text));
                      },
                  .onClearAll =
                      [owner = &container] {
                        // The date range is not touched, so clearing keeps the period the user is
                        // looking at.
                        auto filter = owner->read(comandasHistoryFilterProvider.notifier());
                        filter->setArea(std::nullopt);
                        filter->setStatus(std::nullopt);
                        filter->setSearchQuery("");
                      },
                  .searchKeepsFilterText = true},
          {RecordFilterChoice{.name = "history-area", .loading = true}, historyStatusChoice(container)},
          shownHistoryFilter(container.read(comandasHistoryFilterProvider))),
      container_(container),
      filter_(container.read(comandasHistoryFilterProvider)) {
  // filter_ is updated before show, so a control that reports its new value while being set finds
  // it equal to the stored one. With a new query "12", for example, onSearch("12") would then send
  // nothing back.
  subscriptions_ += container_.listen(comandasHistoryFilterProvider, [this](const ComandasHistoryFilterState& filter) {
    filter_ = filter;
    show(shownHistoryFilter(filter));
  });
  // Index 0 is the area placeholder that the constructor created in its loading state; each change
  // of the areas replaces that whole choice.
  subscriptions_ += container_.listen(
      getAreasProvider,
      [this](const AsyncValue<std::vector<Area>>& areas) { setChoice(0, areaChoice(areas)); }, {}, true);
}

// The body runs before the members are destroyed, so liveness ends while filter_, container_ and
// subscriptions_ still exist.
ComandasHistoryFilterBar::~ComandasHistoryFilterBar() { WidgetLiveness(*this).end(); }

// A list while the areas are known; a progress bar while they load.
RecordFilterChoice ComandasHistoryFilterBar::areaChoice(const AsyncValue<std::vector<Area>>& areas) {
  const auto l10n = currentL10n();
  return listFilterChoice(
      "history-area", std::string(l10n->productAreaLabel()), std::string(l10n->sTodas()), areas,
      [](const Area& area) { return std::optional(std::pair(area.id, area.name)); },
      [this](const std::string& id) {
        // The chosen area is compared as an optional: with no area set, a choice that again means
        // none is equal and causes no write.
        const std::optional<std::string> chosen = chosenFilterId(id);
        if (chosen != filter_.areaId) container_.read(comandasHistoryFilterProvider.notifier())->setArea(chosen);
      });
}

}  // namespace tarvex
