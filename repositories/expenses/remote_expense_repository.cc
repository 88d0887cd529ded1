// SPDX-License-Identifier: MIT
#include "repositories/expenses/remote_expense_repository.h"

#include <utility>

namespace tarvex {
namespace {

// The bounds given, as date texts, in the order the server lists them.
Json rangeParams(const std::optional<DateTime>& startDate, const std::optional<DateTime>& endDate) {
  Json params = Json::object();
  // An absent bound leaves its key out instead of sending null: with only a start the result has
  // the single key "startDate", and with neither bound it is an empty object.
  if (startDate) params["startDate"] = startDate->toIso8601();
  if (endDate) params["endDate"] = endDate->toIso8601();
  return params;
}

double numberOr(const Json& row, const char* key, double fallback) {
  const auto found = row.find(key);
  // The type test comes before the conversion because get would throw on a text. A missing "total"
  // and a "total" of "12.5" in quotes both give the fallback.
  return found != row.end() && found->is_number() ? found->get<double>() : fallback;
}

ExpenseCategoryTotal categoryTotalOf(const Json& row) {
  ExpenseCategoryTotal total;
  // A missing or non-text category does not reject the row: the field keeps its default and the
  // count and total are still read.
  if (const auto category = row.find("category"); category != row.end() && category->is_string()) {
    total.category = category->get<std::string>();
  }
  if (const auto count = row.find("count"); count != row.end() && count->is_number()) {
    // The test accepts any JSON number, so a count sent as 3.0 is taken as 3.
    total.count = count->get<std::int64_t>();
  }
  total.total = numberOr(row, "total", 0);
  return total;
}

/// @throw std::invalid_argument for a row without a date text.
ExpenseDayTotal dayTotalOf(const Json& row) {
  const auto date = row.find("date");
  // The date is what a day total stands for and has no usable default, so the row is refused here,
  // while a missing total below merely becomes 0.
  if (date == row.end() || !date->is_string()) {
    throw std::invalid_argument("A day total without a date text: " + row.dump());
  }
  return ExpenseDayTotal{.date = DateTime::parse(date->get<std::string>()), .total = numberOr(row, "total", 0)};
}

}  // namespace

Stream<std::vector<Expense>> RemoteExpenseRepository::watchAllExpenses(ExpenseFilter filter) {
  Json params = rangeParams(filter.startDate, filter.endDate);
  // Category and user are sent only when set, while the search text below is always present. A
  // filter with just the category "rent" sends {"category": "rent", "searchQuery": null}.
  if (filter.category) params["category"] = *filter.category;
  if (filter.userId) params["userId"] = *filter.userId;
  params["searchQuery"] = filter.searchQuery ? Json(*filter.searchQuery) : Json(nullptr);
  return watchRows("watchAllExpenses:expense", std::move(params));
}

Stream<std::vector<ExpenseCategoryTotal>> RemoteExpenseRepository::watchExpensesByCategory(
    std::optional<DateTime> startDate, std::optional<DateTime> endDate) {
  // This goes to the query manager directly because watchRows would read each row as an Expense,
  // and these rows are totals. The lambda captures nothing, so the stream does not depend on this
  // repository staying alive.
  return map(queries()->watchQuery("watchExpensesByCategory:expense", rangeParams(startDate, endDate)),
             [](const QueryRows& rows) { return rowsReadWith(rows, categoryTotalOf); });
}

Stream<std::vector<ExpenseDayTotal>> RemoteExpenseRepository::watchExpensesByDay(std::optional<DateTime> startDate,
                                                                                  std::optional<DateTime> endDate) {
  return map(queries()->watchQuery("watchExpensesByDay:expense", rangeParams(startDate, endDate)),
             [](const QueryRows& rows) { return rowsReadWith(rows, dayTotalOf); });
}

}  // namespace tarvex
