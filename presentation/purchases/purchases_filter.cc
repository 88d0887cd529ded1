// SPDX-License-Identifier: MIT
#include "presentation/purchases/purchases_filter.h"

#include "core/l10n/app_localizations.h"
#include "presentation/filters/filter_description.h"
#include "presentation/working_turns_history/turn_details_format.h"
#include "repositories/purchases/purchase_repository_provider.h"

namespace tarvex {

// Holds the purchase list's filter, feeds the list from it and describes both the filter and the
// table's columns. A change to the filter state makes the filtered stream watch the repository
// anew with the new criteria. The filter itself is not disposed of automatically, so the user's
// choice survives while the list's stream comes and goes. User names come in separately as an
// id-to-name map, which the description and the columns use to replace ids.
const NotifierProvider<PurchasesFilter> purchasesFilterProvider(
    [](Ref&) { return std::make_shared<PurchasesFilter>(); }, {.autoDispose = false, .name = "purchasesFilterProvider"});

const StreamProvider<std::vector<Purchase>> filteredPurchasesProvider(
    [](Ref& ref) -> Stream<std::vector<Purchase>> {
      // Watching, rather than reading once, ties the stream to the filter: each new state runs
      // this function again and replaces the query.
      const PurchasesFilterState filter = ref.watch(purchasesFilterProvider);
      return ref.watch(purchaseRepositoryProvider)
          ->watchAllPurchases(PurchaseFilter{.startDate = filter.startDate,
                                             .endDate = filter.endDate,
                                             .userId = filter.userId,
                                             .searchQuery = filter.searchQuery});
    },
    {.autoDispose = true, .name = "filteredPurchasesProvider"});

// Independent of the filter, so its consumers see the purchases regardless of what the list is
// narrowed to.
const StreamProvider<std::vector<Purchase>> purchasesStreamProvider(
    [](Ref& ref) -> Stream<std::vector<Purchase>> { return ref.watch(purchaseRepositoryProvider)->watchAll(); },
    {.autoDispose = true, .name = "purchasesStreamProvider"});

// The date range is not counted, so the result runs from 0 to 2: a chosen user with an empty
// search gives 1.
int activePurchaseFilters(const PurchasesFilterState& filter) {
  return (filter.userId ? 1 : 0) + (filter.searchQuery.empty() ? 0 : 1);
}

// emplace keeps the first entry, so a repeated id retains the name met first.
UserNames userNamesOf(const std::vector<User>& users) {
  UserNames names;
  for (const User& user : users) names.emplace(user.id, user.name);
  return names;
}

// An absent map and a map without the user are different cases. For user "7", no map gives "#7", a
// map with the id gives the name, and a map lacking it leaves the value unset.
std::string purchasesFilterDescription(const AppLocalizations& l10n, const PurchasesFilterState& filter,
                                       const std::optional<UserNames>& users) {
  std::optional<std::string> user;
  if (filter.userId) {
    if (!users) {
      user = "#" + *filter.userId;
    } else if (auto found = users->find(*filter.userId); found != users->end()) {
      user = found->second;
    }
  }
  std::optional<std::string> search;
  // An empty search is passed on as no value rather than as an empty text.
  if (!filter.searchQuery.empty()) search = filter.searchQuery;
  return buildFilterDescription(l10n, {{std::string(l10n.sFecha()), formatDateRange(l10n, filter.startDate, filter.endDate)},
                                       {std::string(l10n.sUsuario()), user},
                                       {std::string(l10n.sBusqueda()), search}});
}

std::string formatListMoment(DateTime moment) { return formatTurnDateTime(moment); }

std::vector<SortableColumn<Purchase>> purchasesColumns(const AppLocalizations& l10n, const UserNames& users) {
  using Row = Purchase;
  // The names are captured by value because the column functions are called after this function
  // has returned, when the caller's map may be gone.
  auto userName = [users](const Row& row) {
    const auto found = users.find(row.userId);
    return found == users.end() ? std::string() : found->second;
  };
  std::vector<SortableColumn<Row>> columns;
  columns.push_back(
      dateColumn<Row>(std::string(l10n.sFecha()), [](const Row& r) { return r.createdAt; }, formatListMoment));
  columns.push_back(idColumn<Row>([](const Row& r) { return r.id; }));
  // Sorting uses the bare name and display replaces an empty one with "-", so purchases of unknown
  // users sort as empty text, not under the dash.
  columns.push_back({.label = std::string(l10n.sUsuario()),
                     .sortValue = [userName](const Row& r) -> TableSortValue { return userName(r); },
                     .displayValue = [userName](const Row& r) {
                       const std::string name = userName(r);
                       return name.empty() ? std::string("-") : name;
                     },
                     .minWidth = 120});
  // The sort value is the number itself, so 9 comes before 10, which text order would reverse.
  columns.push_back({.label = std::string(l10n.sTotal()),
                     .sortValue = [](const Row& r) -> TableSortValue { return r.total; },
                     .numeric = true,
                     .minWidth = 120});
  // Missing notes sort as empty text but show as "-".
  columns.push_back({.label = std::string(l10n.sNotas()),
                     .sortValue = [](const Row& r) -> TableSortValue { return r.notes.value_or(""); },
                     .displayValue = [](const Row& r) { return r.notes.value_or("-"); },
                     .minWidth = 120});
  return columns;
}

}  // namespace tarvex
