// SPDX-License-Identifier: MIT
#pragma once
// The fixed-expenses list without its widgets: the filter that outlives the
// screen, the fixed expenses it lets through, the four figures, the table's
// columns, the exports' filter line and the frequencies' labels.
#include <optional>
#include <string>
#include <vector>

#include "core/providers/provider.h"
#include "data/enums/fixed_expense_frequency.h"
#include "data/tables/fixed_expenses.h"
#include "presentation/filters/list_filter.h"
#include "presentation/table/sortable_column.h"

namespace tarvex {

class AppLocalizations;

struct FixedExpensesFilterState {
  std::optional<bool> active{};  ///< none: all; true: active only; false: paused only
  std::optional<std::string> category{};
  std::string searchQuery{};
  bool operator==(const FixedExpensesFilterState&) const = default;
};

/// @brief The fixed-expenses list's filter; kept for the life of the application.
class FixedExpensesFilter : public ListFilter<FixedExpensesFilterState> {
 public:
  void setActive(std::optional<bool> active) { setField(&FixedExpensesFilterState::active, active); }
  void setCategory(std::optional<std::string> name) { setField(&FixedExpensesFilterState::category, std::move(name)); }
};

extern const NotifierProvider<FixedExpensesFilter> fixedExpensesFilterProvider;
/// The fixed expenses of the filter, newest first, again on every change.
extern const StreamProvider<std::vector<FixedExpense>> filteredFixedExpensesProvider;

/// A status, a category and a search text count one each.
int activeFixedExpenseFilters(const FixedExpensesFilterState& filter);
/// "Categoría: … | Estado: Activos/Pausados | Búsqueda: …" of what is set.
std::string fixedExpensesFilterDescription(const AppLocalizations& l10n, const FixedExpensesFilterState& filter);

struct FixedExpensesKpis {
  double total = 0;  ///< the listed amounts as their monthly equivalents (monthlyEquivalent)
  int count = 0;
  double average = 0;
  int active = 0;
  bool operator==(const FixedExpensesKpis&) const = default;
};
FixedExpensesKpis fixedExpensesKpis(const std::vector<FixedExpense>& fixedExpenses);

/// The theme token of the frequency's colour role (colorRoleFor): daily
/// tertiary, weekly primary, monthly secondary, annual on_surface_variant.
std::string frequencyColourToken(FixedExpenseFrequency frequency);

/// Last generation, category, description, frequency, amount and status
/// (1 active, 0 paused); the first sorts by milliseconds, 0 for never.
std::vector<SortableColumn<FixedExpense>> fixedExpensesColumns(const AppLocalizations& l10n);

}  // namespace tarvex
