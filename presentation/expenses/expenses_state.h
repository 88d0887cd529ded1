// SPDX-License-Identifier: MIT
#pragma once
// The expenses list without its widgets: the filter that outlives the
// screen, the expenses it lets through, every expense (the categories'
// summary), the four figures, the table's columns and the exports' filter line.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/providers/provider.h"
#include "data/tables/expenses.h"
#include "data/types/date_time.h"
#include "presentation/filters/list_filter.h"
#include "presentation/table/sortable_column.h"

namespace tarvex {

class AppLocalizations;

struct ExpensesFilterState {
  std::optional<std::string> category{};  ///< exact name
  std::optional<DateTime> endDate{};      ///< created at or before
  std::string searchQuery{};              ///< description or category contain it
  std::optional<DateTime> startDate{};    ///< created at or after
  std::optional<std::string> userId{};
  bool operator==(const ExpensesFilterState&) const = default;
};

/// @brief The expenses list's filter; kept for the life of the application.
class ExpensesFilter : public ListFilter<ExpensesFilterState> {
 public:
  void setRange(std::optional<DateTime> start, std::optional<DateTime> end) { setDates(start, end); }
  void setCategory(std::optional<std::string> name) { setField(&ExpensesFilterState::category, std::move(name)); }
  void setUser(std::optional<std::string> userId) { setField(&ExpensesFilterState::userId, std::move(userId)); }
};

extern const NotifierProvider<ExpensesFilter> expensesFilterProvider;
/// The expenses of the filter, newest first, again on every change.
extern const StreamProvider<std::vector<Expense>> filteredExpensesProvider;
/// Every expense, newest first, again on every change.
extern const StreamProvider<std::vector<Expense>> expensesStreamProvider;

/// A chosen category, a chosen user and a search text count one each (the dates do not).
int activeExpenseFilters(const ExpensesFilterState& filter);

/// "Fecha: … | Categoría: … | Usuario: … | Búsqueda: …" of what is set; a
/// chosen user not among the loaded users is left out, "#<id>" while they are
/// not loaded.
std::string expensesFilterDescription(const AppLocalizations& l10n, const ExpensesFilterState& filter,
                                      const std::optional<std::map<std::string, std::string>>& userNames);

struct ExpensesKpis {
  double total = 0;
  int count = 0;
  double average = 0;
  /// The category whose amounts add up to most ("-" without expenses); on
  /// equal sums the one met later in the list (older) wins.
  std::string topCategory = "-";
  bool operator==(const ExpensesKpis&) const = default;
};
ExpensesKpis expensesKpis(const std::vector<Expense>& expenses);

/// Date, id, category, description and amount; the sort values are what exports write.
std::vector<SortableColumn<Expense>> expensesColumns(const AppLocalizations& l10n);

/// "$" and the amount with two decimals, no thousands separator (the detail dialog).
std::string plainMoneyText(double amount);

}  // namespace tarvex
