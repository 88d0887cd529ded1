// SPDX-License-Identifier: MIT
#pragma once
// The returns list without its widgets: the application-wide filter, the
// stream it drives, the figures, the columns and the export's subtitle; and
// the return dialog's refund and the lines it hands to the repository.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/providers/async_value.h"
#include "core/providers/provider.h"
#include "data/daos/returns_dao.h"
#include "data/tables/sale_items.h"
#include "data/tables/users.h"
#include "presentation/filters/list_filter.h"
#include "presentation/table/sortable_column.h"

namespace tarvex {

class AppLocalizations;

struct ReturnsFilterState {
  std::optional<DateTime> endDate{};
  std::optional<ReturnReason> reason{};
  std::string searchQuery{};  ///< as typed: notes, sale id or return id contains it
  std::optional<DateTime> startDate{};
  std::optional<std::string> userId{};

  ReturnFilter query() const;
  bool operator==(const ReturnsFilterState&) const = default;
};

/// @brief The returns list's filter; it lives as long as the application, so
/// it is still set when the list is opened again.
class ReturnsFilter : public ListFilter<ReturnsFilterState> {
 public:
  void setRange(std::optional<DateTime> start, std::optional<DateTime> end) { setDates(start, end); }
  void setReason(std::optional<ReturnReason> reason) { setField(&ReturnsFilterState::reason, reason); }
  void setUser(std::optional<std::string> id) { setField(&ReturnsFilterState::userId, std::move(id)); }
};

extern const NotifierProvider<ReturnsFilter> returnsFilterProvider;
/// The returns of the filter, newest first, again on every change.
extern const StreamProvider<std::vector<SaleReturn>> filteredReturnsProvider;

/// Reason, user and a search that is not empty count one each.
int activeReturnsFilterCount(const ReturnsFilterState& filter);

/// The six figures of the filtered returns.
struct ReturnsKpis {
  double totalReturned = 0.0;
  std::int64_t count = 0;
  double average = 0.0;
  double damaged = 0.0;
  double customerRequest = 0.0;
  double error = 0.0;
  bool operator==(const ReturnsKpis&) const = default;
};
ReturnsKpis returnsKpis(const std::vector<SaleReturn>& returns);

/// Date, return, sale, reason and total.
std::vector<SortableColumn<SaleReturn>> returnsColumns(const AppLocalizations& l10n);

/// The export's subtitle; the user's name from the users' list ("#" and the
/// id while it is not loaded).
std::string returnsExportSubtitle(const AppLocalizations& l10n, const ReturnsFilterState& filter,
                                  const AsyncValue<std::vector<User>>& users);

/// The refund the return dialog shows for the chosen units per line id:
/// prorated over the sale's total, rounded to cents as the repository stores it.
double returnRefundPreview(const std::vector<SaleItem>& lines, double saleTotal,
                           const std::map<std::string, std::int64_t>& chosen);
/// The chosen lines in line order, those of at least one unit.
std::vector<ReturnItemInput> chosenReturnItems(const std::vector<SaleItem>& lines,
                                               const std::map<std::string, std::int64_t>& chosen);

}  // namespace tarvex
