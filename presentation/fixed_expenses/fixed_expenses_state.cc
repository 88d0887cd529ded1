// SPDX-License-Identifier: MIT
#include "presentation/fixed_expenses/fixed_expenses_state.h"

#include "core/l10n/app_localizations.h"
#include "presentation/expenses/expense_text_columns.h"
#include "presentation/filters/filter_description.h"
#include "presentation/filters/report_date_range.h"
#include "presentation/fixed_expenses/fixed_expense_monthly_cost.h"
#include "repositories/fixed_expenses/fixed_expense_repository_provider.h"

namespace tarvex {

// Supplies the fixed-expenses list with its filter, rows, figures and columns. The filter provider
// is not disposed automatically, while the row stream is, so the chosen filter survives when the
// stream is dropped and shapes the next one. The remaining functions keep no state: they derive
// the filter count and description from the filter state, and the figures from the rows they are
// given.
const NotifierProvider<FixedExpensesFilter> fixedExpensesFilterProvider(
    [](Ref&) { return std::make_shared<FixedExpensesFilter>(); },
    {.autoDispose = false, .name = "fixedExpensesFilterProvider"});

const StreamProvider<std::vector<FixedExpense>> filteredFixedExpensesProvider(
    [](Ref& ref) -> Stream<std::vector<FixedExpense>> {
      // Watching both the filter and the repository makes a change of either build a new stream
      // with the current criteria.
      const FixedExpensesFilterState filter = ref.watch(fixedExpensesFilterProvider);
      return ref.watch(fixedExpenseRepositoryProvider)
          ->watchAllFixedExpenses(FixedExpenseFilter{
              .active = filter.active, .category = filter.category, .searchQuery = filter.searchQuery});
    },
    {.autoDispose = true, .name = "filteredFixedExpensesProvider"});

int activeFixedExpenseFilters(const FixedExpensesFilterState& filter) {
  // `active` is an optional, so this tests whether a status is chosen, not which one: "paused
  // only" holds false and still counts as 1.
  return (filter.active ? 1 : 0) + (filter.searchQuery.empty() ? 0 : 1) + (filter.category ? 1 : 0);
}

std::string fixedExpensesFilterDescription(const AppLocalizations& l10n, const FixedExpensesFilterState& filter) {
  std::optional<std::string> status;
  // The outer test asks whether a status is set, the dereference which one; dropping the `*` would
  // label paused as active.
  if (filter.active) status = std::string(*filter.active ? l10n.sActivos() : l10n.sPausados());
  std::optional<std::string> search;
  if (!filter.searchQuery.empty()) search = filter.searchQuery;
  return buildFilterDescription(l10n, {{std::string(l10n.sCategoria()), filter.category},
                                       {std::string(l10n.sEstado()), status},
                                       {std::string(l10n.sBusqueda()), search}});
}

FixedExpensesKpis fixedExpensesKpis(const std::vector<FixedExpense>& fixedExpenses) {
  FixedExpensesKpis kpis;
  for (const FixedExpense& row : fixedExpenses) {
    // Paused rows are included here, unlike in monthlyFixedCost(). An active row worth 100 a month
    // and a paused one worth 50 give total 150, average 75 and active 1, where monthlyFixedCost()
    // gives 100.
    kpis.total += monthlyEquivalent(row);
    ++kpis.count;
    if (row.active) ++kpis.active;
  }
  // An empty list has an average of 0 rather than a division by zero.
  kpis.average = kpis.count == 0 ? 0 : kpis.total / kpis.count;
  return kpis;
}

std::string frequencyColourToken(FixedExpenseFrequency frequency) { return themeRoleToken(colorRoleFor(frequency)); }

std::vector<SortableColumn<FixedExpense>> fixedExpensesColumns(const AppLocalizations& l10n) {
  using Row = FixedExpense;
  // Copied into strings because the column callbacks capture them by value and may run after this
  // call, when `l10n` need not exist any more.
  const std::string never(l10n.sNunca());
  const std::string activeText(l10n.sActivo());
  const std::string pausedText(l10n.sPausado());
  std::vector<SortableColumn<Row>> columns;
  columns.push_back({.label = std::string(l10n.sUltimaGen()),
                     .sortValue = [](const Row& r) -> TableSortValue {
                       return r.lastGeneratedDate ? r.lastGeneratedDate->millisecondsSinceEpoch() : std::int64_t{0};
                     },
                     .displayValue = [never](const Row& r) {
                       return r.lastGeneratedDate ? formatShortDate(*r.lastGeneratedDate) : never;
                     },
                     .minWidth = 120});
  // Appends to the same vector, so the place of this call sets where these columns stand in the
  // table.
  addCategoryAndDescriptionColumns(columns, l10n);
  // Sorts by the frequency's label, not by the order of the enum.
  columns.push_back({.label = std::string(l10n.sFrecuencia()),
                     .sortValue = [](const Row& r) -> TableSortValue { return label(r.frequency); },
                     .minWidth = 120});
  // Sorts by the stored amount, not the monthly equivalent: 100 booked weekly ranks below 200
  // booked once a year, though it costs more.
  columns.push_back({.label = std::string(l10n.sMonto()),
                     .sortValue = [](const Row& r) -> TableSortValue { return r.amount; },
                     .numeric = true,
                     .minWidth = 120});
  // The sort key is a number, so ascending order puts paused rows first whatever the language of
  // the shown text.
  columns.push_back({.label = std::string(l10n.productStatus()),
                     .sortValue = [](const Row& r) -> TableSortValue { return std::int64_t{r.active ? 1 : 0}; },
                     .displayValue = [activeText, pausedText](const Row& r) { return r.active ? activeText : pausedText; },
                     .minWidth = 120});
  return columns;
}

}  // namespace tarvex
