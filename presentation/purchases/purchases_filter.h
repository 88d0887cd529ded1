// SPDX-License-Identifier: MIT
#pragma once
// The purchases list without its widgets: the filter that outlives the tab,
// the purchases it lets through, every purchase (the suppliers' summary), the
// table's columns and the exports' filter line.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/providers/provider.h"
#include "data/tables/purchases.h"
#include "data/tables/users.h"
#include "data/types/date_time.h"
#include "presentation/filters/list_filter.h"
#include "presentation/table/sortable_column.h"

namespace tarvex {

class AppLocalizations;

struct PurchasesFilterState {
  std::optional<DateTime> startDate{};  ///< created at or after
  std::optional<DateTime> endDate{};    ///< created at or before
  std::optional<std::string> userId{};
  std::string searchQuery{};  ///< as typed: id, notes or supplier id contain it
  bool operator==(const PurchasesFilterState&) const = default;
};

/// @brief The purchases list's filter; kept for the life of the application.
class PurchasesFilter : public ListFilter<PurchasesFilterState> {
 public:
  void setRange(std::optional<DateTime> start, std::optional<DateTime> end) { setDates(start, end); }
  void setUser(std::optional<std::string> userId) { setField(&PurchasesFilterState::userId, std::move(userId)); }
};

extern const NotifierProvider<PurchasesFilter> purchasesFilterProvider;

/// The purchases of the filter, newest first, again on every change.
extern const StreamProvider<std::vector<Purchase>> filteredPurchasesProvider;
/// Every purchase, newest first, again on every change.
extern const StreamProvider<std::vector<Purchase>> purchasesStreamProvider;

/// A chosen user and a search text count one each (the dates do not).
int activePurchaseFilters(const PurchasesFilterState& filter);

/// Id to name of every user; empty while the users are not loaded.
using UserNames = std::map<std::string, std::string>;
UserNames userNamesOf(const std::vector<User>& users);

/// "Date: … | User: … | Search: …" of what is set. A chosen user not among
/// loaded users is left out; while the users are not loaded it reads "#<id>".
std::string purchasesFilterDescription(const AppLocalizations& l10n, const PurchasesFilterState& filter,
                                       const std::optional<UserNames>& users);

/// Date, id, user, total and notes; the sort values are what exports write.
std::vector<SortableColumn<Purchase>> purchasesColumns(const AppLocalizations& l10n, const UserNames& users);

/// Local "dd/MM/yyyy HH:mm", as the purchases and waste screens show moments.
std::string formatListMoment(DateTime moment);

}  // namespace tarvex
