// SPDX-License-Identifier: MIT
#include "presentation/comandas/comandas_history.h"

#include <algorithm>

#include "core/streams/combinators.h"
#include "core/utils/text_normalizer.h"
#include "core/utils/trim.h"
#include "data/enums/enum_support.h"
#include "data/models/comanda_display_id.h"
#include "presentation/comandas/comanda_elapsed.h"
#include "presentation/filters/filter_description.h"
#include "repositories/comandas/comandas_repository_provider.h"

namespace tarvex {

// Supplies the order history: the filter, the filtered list, the search and the texts for table
// and exports. The filter's area, dates and status go to the repository query, while the search
// text is applied afterwards in memory to each list that arrives. The column definitions keep
// sorting and display apart, so a cell can read well and still sort by its real value.
const NotifierProvider<ComandasHistoryFilter> comandasHistoryFilterProvider(
    [](Ref&) { return std::make_shared<ComandasHistoryFilter>(); },
    {.autoDispose = true, .name = "comandasHistoryFilterProvider"});

const StreamProvider<std::vector<ComandaHistoryEntry>> comandasHistoryProvider(
    [](Ref& ref) -> Stream<std::vector<ComandaHistoryEntry>> {
      // Watches the whole filter state, so a change in any field, the search text included, builds
      // the stream again.
      const ComandasHistoryFilterState filter = ref.watch(comandasHistoryFilterProvider);
      Stream<std::vector<ComandaHistoryEntry>> source = ref.watch(comandasRepositoryProvider)
          ->watchComandasHistory(filter.areaId, filter.endDate, filter.startDate, filter.status);
      // The query is captured by value because the mapping runs later, whenever the repository
      // emits, when the local filter is gone.
      return map(source, [query = filter.searchQuery](const std::vector<ComandaHistoryEntry>& entries) {
        return searchComandaHistory(entries, query);
      });
    },
    {.autoDispose = true, .name = "comandasHistoryProvider"});

namespace {

// Lower-cases only the text; the query must arrive already lower-cased, as searchComandaHistory
// passes it, or capitals in it would never match.
bool historyTextContains(const std::string& text, const std::string& loweredQuery) {
  return TextNormalizer::lowerCase(text).find(loweredQuery) != std::string::npos;
}

// One matching field is enough. The cart and the user are optional and are skipped when absent, so
// an order without them can still be found by product, id or turn number.
bool historyEntryMatches(const ComandaHistoryEntry& entry, const std::string& query) {
  for (const auto& [item, product] : entry.items)
    if (historyTextContains(product.name, query)) return true;
  if (entry.cartInstance && historyTextContains(entry.cartInstance->name, query)) return true;
  if (entry.user && historyTextContains(entry.user->name, query)) return true;
  if (historyTextContains(entry.comanda.id, query)) return true;
  // Equality rather than containment: "1" finds turn 1 but not turn 12 through this test, though
  // it may still match through a name or the id. An order without a turn number fails here.
  return entry.comanda.turnNumber && std::to_string(*entry.comanda.turnNumber) == query;
}

}  // namespace

std::vector<ComandaHistoryEntry> searchComandaHistory(std::vector<ComandaHistoryEntry> entries,
                                                      const std::string& query) {
  const std::string lowered = TextNormalizer::lowerCase(trimWhiteSpace(query));
  // A query of nothing but white space is empty after trimming and also returns the list
  // untouched.
  if (lowered.empty()) return entries;
  // entries was taken by value, so removing from it leaves the caller's list alone, and the
  // remaining entries keep their order.
  std::erase_if(entries, [&](const ComandaHistoryEntry& entry) { return !historyEntryMatches(entry, lowered); });
  return entries;
}

int activeComandaHistoryFilters(const ComandasHistoryFilterState& filter) {
  // A filter with a status and a search text but no area gives 1 + 1 + 0 = 2.
  return (filter.status ? 1 : 0) + (filter.searchQuery.empty() ? 0 : 1) + (filter.areaId ? 1 : 0);
}

std::string comandaHistoryFilterDescription(const AppLocalizations& l10n, const ComandasHistoryFilterState& filter,
                                            const std::vector<Area>* areas) {
  std::optional<std::string> areaName;
  if (filter.areaId && areas != nullptr) {
    auto found = std::find_if(areas->begin(), areas->end(), [&](const Area& a) { return a.id == *filter.areaId; });
    // areaName stays empty when no area is chosen, when the areas are not at hand, or when the
    // chosen id is not among them; the id itself is not shown in its place.
    if (found != areas->end()) areaName = found->name;
  }
  std::optional<std::string> search;
  if (!filter.searchQuery.empty()) search = filter.searchQuery;
  // Each pair is a label and an optional value, and an unset filter is passed as nullopt rather
  // than as an empty string.
  return buildFilterDescription(
      l10n, {{std::string(l10n.sFecha()), formatDateRange(l10n, filter.startDate, filter.endDate)},
             {std::string(l10n.productAreaLabel()), areaName},
             {std::string(l10n.productStatus()),
              filter.status ? std::optional<std::string>(label(*filter.status)) : std::nullopt},
             {std::string(l10n.sBusqueda()), search}});
}

// Each column gives a typed sort value and a separate display text. The lambdas capture nothing
// and the labels are copied into strings, so the columns do not depend on l10n after the call.
std::vector<SortableColumn<ComandaHistoryEntry>> comandaHistoryColumns(const AppLocalizations& l10n) {
  using Entry = ComandaHistoryEntry;
  std::vector<SortableColumn<Entry>> columns;
  // An order without a turn number sorts as 0, while the display receives the optional itself and
  // the id to build its text from.
  columns.push_back({.label = std::string(l10n.sComanda()),
                     .sortValue = [](const Entry& e) -> TableSortValue { return e.comanda.turnNumber.value_or(0); },
                     .displayValue = [](const Entry& e) { return formatComandaDisplayId(e.comanda.id, e.comanda.turnNumber); },
                     .numeric = true,
                     .minWidth = 100});
  // Sorts by the moment, not by the text: as text "02/01/2025" would come before "31/12/2024".
  columns.push_back({.label = std::string(l10n.sFecha()),
                     .sortValue = [](const Entry& e) -> TableSortValue { return e.comanda.createdAt; },
                     .displayValue = [](const Entry& e) { return formatComandaMoment(e.comanda.createdAt, "%d/%m/%Y %H:%M"); },
                     .minWidth = 120});
  // A missing area sorts as empty text, ahead of every named one in ascending order, but is shown
  // as "-". The origin, user and sale columns follow the same pattern.
  columns.push_back({.label = std::string(l10n.productAreaLabel()),
                     .sortValue = [](const Entry& e) -> TableSortValue { return e.area ? e.area->name : std::string(); },
                     .displayValue = [](const Entry& e) { return e.area ? e.area->name : std::string("-"); },
                     .minWidth = 120});
  columns.push_back({.label = std::string(l10n.sOrigen()),
                     .sortValue = [](const Entry& e) -> TableSortValue {
                       return e.cartInstance ? e.cartInstance->name : std::string();
                     },
                     .displayValue = [](const Entry& e) { return e.cartInstance ? e.cartInstance->name : std::string("-"); },
                     .minWidth = 120});
  // Sorts by the enum's name but shows its label, so the order of the rows need not be
  // alphabetical in the displayed text.
  columns.push_back({.label = std::string(l10n.productStatus()),
                     .sortValue = [](const Entry& e) -> TableSortValue { return std::string(enumName(e.comanda.status)); },
                     .displayValue = [](const Entry& e) { return label(e.comanda.status); },
                     .minWidth = 120});
  columns.push_back({.label = std::string(l10n.sUsuario()),
                     .sortValue = [](const Entry& e) -> TableSortValue { return e.user ? e.user->name : std::string(); },
                     .displayValue = [](const Entry& e) { return e.user ? e.user->name : std::string("-"); },
                     .minWidth = 120});
  // Without a shift the sort value is the epoch, which keeps the type a DateTime for every row and
  // places these entries before any shift that started after 1970.
  columns.push_back({.label = std::string(l10n.sTurno()),
                     .sortValue = [](const Entry& e) -> TableSortValue {
                       return e.workingTurn ? e.workingTurn->startTime : DateTime::fromMicroseconds(0);
                     },
                     .displayValue = [](const Entry& e) {
                       return e.workingTurn ? formatComandaMoment(e.workingTurn->startTime, "%d/%m/%y %H:%M")
                                            : std::string("-");
                     },
                     .minWidth = 120});
  columns.push_back({.label = std::string(l10n.sVenta()),
                     .sortValue = [](const Entry& e) -> TableSortValue { return e.comanda.saleId.value_or(""); },
                     .displayValue = [](const Entry& e) {
                       return e.comanda.saleId ? copyableIdWidthText(*e.comanda.saleId) : std::string("-");
                     },
                     .minWidth = 120});
  return columns;
}

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference. A status added to the enum does not appear here by itself.
const std::vector<ComandaStatus>& comandaHistoryStatusChoices() {
  static const std::vector<ComandaStatus> choices{ComandaStatus::bloqueado,     ComandaStatus::pendiente,
                                                  ComandaStatus::enPreparacion, ComandaStatus::listo,
                                                  ComandaStatus::entregado,     ComandaStatus::cancelado};
  return choices;
}

}  // namespace tarvex
