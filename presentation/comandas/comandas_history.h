// SPDX-License-Identifier: MIT
#pragma once
// The kitchen-order history without its widgets: the filter, the list for
// it, the search, and the texts of its table and exports.

#include <optional>
#include <string>
#include <vector>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider.h"
#include "data/enums/comanda_status.h"
#include "data/models/comanda_history_entry.h"
#include "data/tables/areas.h"
#include "data/types/date_time.h"
#include "presentation/filters/list_filter.h"
#include "presentation/table/sortable_column.h"

namespace tarvex {

struct ComandasHistoryFilterState {
  std::optional<std::string> areaId;
  std::optional<DateTime> endDate;
  std::string searchQuery;  ///< as typed
  std::optional<DateTime> startDate;
  std::optional<ComandaStatus> status;
  bool operator==(const ComandasHistoryFilterState&) const = default;
};

/// @brief The history's filter; disposed with the history, so each opening
/// starts with every kitchen order.
class ComandasHistoryFilter : public ListFilter<ComandasHistoryFilterState> {
 public:
  void setStatus(std::optional<ComandaStatus> status) { setField(&ComandasHistoryFilterState::status, status); }
  void setArea(std::optional<std::string> areaId) { setField(&ComandasHistoryFilterState::areaId, std::move(areaId)); }
  void setDateRange(std::optional<DateTime> start, std::optional<DateTime> end) { setDates(start, end); }
};

extern const NotifierProvider<ComandasHistoryFilter> comandasHistoryFilterProvider;

/// The orders of the filter, newest first, with the search applied; again on
/// every change of the tables behind them. Disposed when nothing watches it.
extern const StreamProvider<std::vector<ComandaHistoryEntry>> comandasHistoryProvider;

/// The entries that match the search (trimmed, lower-cased): a product name,
/// the cart's name, the cart user's name or the order id containing it, or the
/// turn number written in decimal equal to it. All of them for an empty text.
std::vector<ComandaHistoryEntry> searchComandaHistory(std::vector<ComandaHistoryEntry> entries,
                                                      const std::string& query);

/// Status, search text and area each count one when set (the date range does not).
int activeComandaHistoryFilters(const ComandasHistoryFilterState& filter);

/// The filters in words, for the exports' subtitle; `areas` none while they load.
std::string comandaHistoryFilterDescription(const AppLocalizations& l10n, const ComandasHistoryFilterState& filter,
                                            const std::vector<Area>* areas);

/// The history table's columns: order, date, area, origin, status, user,
/// shift and sale; the sort values are what the exports write.
std::vector<SortableColumn<ComandaHistoryEntry>> comandaHistoryColumns(const AppLocalizations& l10n);

/// The statuses of the history's drop-down, in its order (after "All").
const std::vector<ComandaStatus>& comandaHistoryStatusChoices();

}  // namespace tarvex
