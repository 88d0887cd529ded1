// SPDX-License-Identifier: MIT
#include "repositories/fixed_expenses/remote_fixed_expense_repository.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace tarvex {

Task<std::vector<FixedExpense>> RemoteFixedExpenseRepository::getActiveFixedExpenses() {
  auto all = BaseRemoteRepository::getAll();
  std::vector<FixedExpense> rows = co_await std::move(all);
  std::erase_if(rows, [](const FixedExpense& row) { return !row.active; });
  co_return rows;
}

Stream<std::vector<FixedExpense>> RemoteFixedExpenseRepository::watchAllFixedExpenses(FixedExpenseFilter filter) {
  Json params = Json::object();
  if (filter.active) params["active"] = *filter.active;
  if (filter.category) params["category"] = *filter.category;
  params["searchQuery"] = filter.searchQuery ? Json(*filter.searchQuery) : Json(nullptr);
  return watchRows("watchAllFixedExpenses:fixedExpense", std::move(params));
}

Task<void> RemoteFixedExpenseRepository::updateActive(std::string id, bool active) {
  auto sending = send(Command::custom("updateActive", entityType(), Json{{"id", std::move(id)}, {"active", active}}));
  auto checked = orThrow(std::move(sending));
  co_await std::move(checked);
}

Task<void> RemoteFixedExpenseRepository::updateLastGeneratedDate(std::string id, DateTime date) {
  auto sending = send(Command::custom("updateLastGeneratedDate", entityType(),
                                      Json{{"id", std::move(id)}, {"date", date.toIso8601()}}));
  auto checked = orThrow(std::move(sending));
  co_await std::move(checked);
}

Task<FixedExpenseBookingResult> RemoteFixedExpenseRepository::book(FixedExpenseBooking) {
  throw std::logic_error("A client terminal does not book fixed expenses: its server does");
  co_return FixedExpenseBookingResult{};
}

}  // namespace tarvex
