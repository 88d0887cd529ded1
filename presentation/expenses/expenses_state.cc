// SPDX-License-Identifier: MIT
#include "presentation/expenses/expenses_state.h"

#include <algorithm>
#include <cstdio>

#include "core/l10n/app_localizations.h"
#include "presentation/expenses/expense_text_columns.h"
#include "presentation/filters/filter_description.h"
#include "presentation/filters/report_date_range.h"
#include "repositories/expenses/expense_repository_provider.h"

namespace tarvex {

// Connects the expenses filter to the repository and derives what the list shows from the result.
// A setter on the filter publishes a new state; filteredExpensesProvider watches that state, so it
// asks the repository again with the new bounds, while expensesStreamProvider does not depend on
// the filter. The functions after the providers work on their arguments alone and keep no state,
// so they can be called in any order.
const NotifierProvider<ExpensesFilter> expensesFilterProvider([](Ref&) { return std::make_shared<ExpensesFilter>(); },
                                                              {.autoDispose = false, .name = "expensesFilterProvider"});

const StreamProvider<std::vector<Expense>> filteredExpensesProvider(
    [](Ref& ref) -> Stream<std::vector<Expense>> {
      const ExpensesFilterState filter = ref.watch(expensesFilterProvider);
      return ref.watch(expenseRepositoryProvider)
          ->watchAllExpenses(ExpenseFilter{.startDate = filter.startDate,
                                           .endDate = filter.endDate,
                                           .category = filter.category,
                                           .userId = filter.userId,
                                           .searchQuery = filter.searchQuery});
    },
    {.autoDispose = true, .name = "filteredExpensesProvider"});

const StreamProvider<std::vector<Expense>> expensesStreamProvider(
    [](Ref& ref) -> Stream<std::vector<Expense>> { return ref.watch(expenseRepositoryProvider)->watchAll(); },
    {.autoDispose = true, .name = "expensesStreamProvider"});

int activeExpenseFilters(const ExpensesFilterState& filter) {
  return (filter.userId ? 1 : 0) + (filter.searchQuery.empty() ? 0 : 1) + (filter.category ? 1 : 0);
}

std::string expensesFilterDescription(const AppLocalizations& l10n, const ExpensesFilterState& filter,
                                      const std::optional<std::map<std::string, std::string>>& userNames) {
  std::optional<std::string> user;
  if (filter.userId) {
    // An absent map means the names are not loaded yet. A loaded map without the id leaves user
    // without a value, and buildFilterDescription then skips the entry.
    if (!userNames) {
      user = "#" + *filter.userId;
    } else if (auto found = userNames->find(*filter.userId); found != userNames->end()) {
      user = found->second;
    }
  }
  std::optional<std::string> search;
  if (!filter.searchQuery.empty()) search = filter.searchQuery;
  return buildFilterDescription(l10n, {{"Fecha", formatDateRange(l10n, filter.startDate, filter.endDate)},
                                       {std::string(l10n.sCategoria()), filter.category},
                                       {"Usuario", user},
                                       {std::string(l10n.sBusqueda()), search}});
}

// Amounts are summed per category in the order the categories first appear, which the tie rule
// relies on. For A 10, B 15, A 5 the sums are A 15 and B 15, so B wins; the total is 30 over 3
// expenses, the average 10.
ExpensesKpis expensesKpis(const std::vector<Expense>& expenses) {
  ExpensesKpis kpis;
  std::vector<std::pair<std::string, double>> sums;
  for (const Expense& expense : expenses) {
    kpis.total += expense.amount;
    ++kpis.count;
    auto found = std::find_if(sums.begin(), sums.end(), [&](const auto& s) { return s.first == expense.category; });
    if (found == sums.end()) sums.emplace_back(expense.category, expense.amount);
    else found->second += expense.amount;
  }
  // Without expenses the division would be 0 by 0 and the average NaN.
  kpis.average = kpis.count == 0 ? 0 : kpis.total / kpis.count;
  const std::pair<std::string, double>* top = nullptr;
  // The null check lets the first sum in whatever its sign, and >= rather than > gives a tie to
  // the later entry. top points into sums, so sums must not grow from here on.
  for (const auto& sum : sums)
    if (top == nullptr || sum.second >= top->second) top = &sum;
  if (top != nullptr) kpis.topCategory = top->first;
  return kpis;
}

std::vector<SortableColumn<Expense>> expensesColumns(const AppLocalizations& l10n) {
  using Row = Expense;
  std::vector<SortableColumn<Row>> columns;
  columns.push_back(
      dateColumn<Row>(std::string(l10n.sFecha()), [](const Row& r) { return r.createdAt; }, formatShortDate));
  columns.push_back(idColumn<Row>([](const Row& r) { return r.id; }));
  addCategoryAndDescriptionColumns(columns, l10n);
  columns.push_back({.label = std::string(l10n.sMonto()),
                     .sortValue = [](const Row& r) -> TableSortValue { return r.amount; },
                     .numeric = true,
                     .minWidth = 120});
  return columns;
}

// 1234.5 gives "$1234.50" and -5 gives "$-5.00", with the sign after the "$". A text longer than
// the buffer is cut.
std::string plainMoneyText(double amount) {
  char text[64];
  std::snprintf(text, sizeof text, "$%.2f", amount);
  return text;
}

}  // namespace tarvex
