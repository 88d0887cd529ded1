// SPDX-License-Identifier: MIT
#include "repositories/fixed_expenses/remote_fixed_expense_repository.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace tarvex {

// Carries the fixed expense operations to the server as queries and custom commands. The active
// list is picked out on this side from the full list, while the filtered stream leaves the
// filtering to the server. The custom commands are sent through send, and a failed result is
// raised as an error instead of being returned. Booking a single instant is refused here, and
// bookDueOnServer asks the server for the whole run.
Task<std::vector<FixedExpense>> RemoteFixedExpenseRepository::getActiveFixedExpenses() {
  auto all = BaseRemoteRepository::getAll();
  std::vector<FixedExpense> rows = co_await std::move(all);
  // Erasing keeps the order of the remaining rows, so five rows with the second and fourth paused
  // leave the first, third and fifth.
  std::erase_if(rows, [](const FixedExpense& row) { return !row.active; });
  co_return rows;
}

Stream<std::vector<FixedExpense>> RemoteFixedExpenseRepository::watchAllFixedExpenses(FixedExpenseFilter filter) {
  Json params = Json::object();
  // The test is whether a value is set, not whether it is true: a filter for paused ones sends
  // "active": false, and no filter sends no key.
  if (filter.active) params["active"] = *filter.active;
  if (filter.category) params["category"] = *filter.category;
  params["searchQuery"] = filter.searchQuery ? Json(*filter.searchQuery) : Json(nullptr);
  return watchRows("watchAllFixedExpenses:fixedExpense", std::move(params));
}

Task<void> RemoteFixedExpenseRepository::updateActive(std::string id, bool active) {
  auto sending = send(Command::custom("updateActive", entityType(), Json{{"id", std::move(id)}, {"active", active}}));
  // The command's result would otherwise be lost, since this method returns nothing: orThrow turns
  // a failure into an error for the caller.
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

Task<std::vector<Expense>> RemoteFixedExpenseRepository::bookDueOnServer(std::string language) {
  auto sending = send(Command::custom("bookDue", entityType(), Json{{"language", std::move(language)}}));
  const CommandResult result = co_await std::move(sending);
  // Failures are raised before the data is looked at, so the empty lists returned below only ever
  // stand for a successful command.
  throwIfFailed(result);
  std::vector<Expense> booked;
  // A success without an object, or without a "booked" array in it, counts as nothing booked and
  // not as an error.
  if (!result.resultData || !result.resultData->is_object()) co_return booked;
  // This iterator points into the result's data, so result has to stay alive until the loop has
  // read the last row.
  const auto rows = result.resultData->find("booked");
  if (rows == result.resultData->end() || !rows->is_array()) co_return booked;
  for (const Json& row : *rows) booked.push_back(Expense::fromJson(row));
  co_return booked;
}

}  // namespace tarvex
