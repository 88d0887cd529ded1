// SPDX-License-Identifier: MIT
#include "data/daos/fixed_expenses_dao.h"

#include <utility>

#include "core/utils/uuid.h"
#include "data/daos/catalog_dao_steps.h"
#include "data/daos/dao_rows.h"
#include "data/daos/expenses_dao.h"
#include "data/daos/steps/sql_conditions.h"
#include "data/daos/whole_table_reads.h"
#include "data/models/fixed_expense_due_dates.h"
#include "data/models/fixed_expense_schedule.h"
#include "data/validation/number_rules.h"

namespace tarvex {
namespace {

// Turns a filter into one statement: each given field adds a condition with its own arguments, and
// the conditions and arguments must stay in the same order because the placeholders are
// positional. An empty filter lists the whole table in kListOrder.
BoundStatement listQuery(const FixedExpenseFilter& filter) {
  SqlConditions conditions;
  // Tests whether a value was given, not whether it is true: a filter of false lists the paused
  // rows (active = 0), and only an absent one lists both kinds.
  if (filter.active) conditions.add("active = ?", {std::int64_t{*filter.active ? 1 : 0}});
  if (isGivenText(filter.category)) conditions.add("category = ?", {*filter.category});
  if (isGivenText(filter.searchQuery)) {
    const std::string pattern = containsPattern(*filter.searchQuery);
    // The same pattern is bound twice, once per placeholder. The parentheses matter because AND
    // binds tighter than OR in SQL: without them a category match would bypass the other
    // conditions.
    conditions.add("(description LIKE ? ESCAPE '\\' OR category LIKE ? ESCAPE '\\')", {pattern, pattern});
  }
  return std::move(conditions).bound("SELECT * FROM fixed_expenses",
                                     " ORDER BY " + std::string(FixedExpensesDao::kListOrder));
}

}  // namespace

// The single instantiation of the base class for this table. The header declares it extern, so
// other sources that include it link against this one.
template class CatalogDao<FixedExpensesTable>;

// Uses the same condition and order as getActiveFixedExpensesOn, so a change to one belongs in the
// other as well.
Task<std::vector<FixedExpense>> FixedExpensesDao::getActiveFixedExpenses() {
  auto read = db().fixedExpenses().selectWhere("active = 1", {}, "created_at ASC");
  co_return rowsAs<FixedExpense>(co_await std::move(read));
}

// An absent amount passes, so a partial write that leaves the amount alone is not held to the
// rule.
void FixedExpensesDao::checkFixedExpenseAmount(const FixedExpensesCompanion& values) {
  if (values.amount.present()) requirePositiveAmount(values.amount.value());
}

Task<std::vector<FixedExpense>> FixedExpensesDao::getAllFixedExpenses() {
  auto read = db().run({}, [](DatabaseSession& session) { return getAllFixedExpensesOn(session); });
  co_return co_await std::move(read);
}

std::vector<FixedExpense> FixedExpensesDao::getAllFixedExpensesOn(DatabaseSession& session) {
  return allRowsOn<FixedExpense>(session, fixedExpensesTableInfo(), kListOrder);
}

// The filter moves into the closure, so every evaluation applies the conditions given at the call.
Stream<std::vector<FixedExpense>> FixedExpensesDao::watchAllFixedExpenses(FixedExpenseFilter filter) {
  return watchQuery<std::vector<FixedExpense>>(
      db(), {"fixed_expenses"},
      [filter = std::move(filter)](DatabaseSession& session) { return filteredFixedExpensesOn(session, filter); });
}

std::vector<FixedExpense> FixedExpensesDao::filteredFixedExpensesOn(DatabaseSession& session,
                                                                    const FixedExpenseFilter& filter) {
  const BoundStatement query = listQuery(filter);
  return rowsAs<FixedExpense>(session.select(query.sql, query.args));
}

Task<int> FixedExpensesDao::updateActive(std::string id, bool active, DateTime now) {
  auto update = db().run({"fixed_expenses"}, [id = std::move(id), active, now](DatabaseSession& session) {
    return updateActiveOn(session, id, active, now);
  });
  co_return co_await std::move(update);
}

Task<int> FixedExpensesDao::updateLastGeneratedDate(std::string id, DateTime date) {
  auto update = db().run({"fixed_expenses"}, [id = std::move(id), date](DatabaseSession& session) {
    return updateLastGeneratedDateOn(session, id, date);
  });
  co_return co_await std::move(update);
}

// Changes `values` in place before they are written and does nothing unless they name an id, set
// active to true and the stored row is paused. For a monthly expense last generated on 1 January
// and resumed on 10 April, the pending dates are 1 February, 1 March and 1 April; the last
// generated date becomes 1 April and nothing is booked for the pause.
void FixedExpensesDao::skipPauseOn(DatabaseSession& session, FixedExpensesCompanion& values, DateTime now) {
  if (!values.id.present() || !values.active.present() || !values.active.value()) return;
  const std::optional<FixedExpense> stored =
      selectByIdOn<FixedExpense>(session, fixedExpensesTableInfo(), values.id.value());
  // A row that is already active keeps its pending dates: skipping them here would drop expenses
  // that are still to be booked.
  if (!stored || stored->active) return;
  // Judged by the row as it is about to be stored: an edit that switches it
  // back on may change its schedule, its interval or its end as well.
  FixedExpense resumed = *stored;
  // Presence decides, not content: a nullable column given as null, such as a cleared end date,
  // replaces the stored value too.
  if (values.scheduleData.present()) resumed.scheduleData = values.scheduleData.value();
  if (values.frequencyInterval.present()) resumed.frequencyInterval = values.frequencyInterval.value();
  if (values.endDate.present()) resumed.endDate = values.endDate.value();
  if (values.lastGeneratedDate.present()) resumed.lastGeneratedDate = values.lastGeneratedDate.value();
  if (values.createdAt.present()) resumed.createdAt = values.createdAt.value();
  // A schedule that does not parse gives no due dates, so the write goes ahead with the last
  // generated date as it was given or stored.
  if (const std::optional<ScheduleData> schedule = tryParseSchedule(resumed.scheduleData)) {
    const std::vector<DateTime> skipped = pendingDueDates(resumed, *schedule, now);
    // The dates ascend, so the last one is the latest. It replaces a last generated date the
    // caller may have given; with nothing pending, that date stands.
    if (!skipped.empty()) values.lastGeneratedDate = std::optional<DateTime>(skipped.back());
  }
}

int FixedExpensesDao::updateActiveOn(DatabaseSession& session, const std::string& id, bool active, DateTime now) {
  const sqlite::SqlValue key[] = {id};
  // The id is set only so that skipPauseOn can find the stored row. It is made absent again before
  // the update, which selects the row by key and should write just the active flag and, after a
  // resume, the last generated date.
  FixedExpensesCompanion values{.id = id, .active = active};
  skipPauseOn(session, values, now);
  values.id = ColumnValue<std::string>::absent();
  return updateCheckedOn(session, fixedExpensesTableInfo(), values, "id = ?", key);
}

void FixedExpensesDao::upsertEditedOn(DatabaseSession& session, FixedExpensesCompanion values, DateTime now) {
  // Must run before the upsert: afterwards the stored row would already be active and the pause
  // could no longer be recognised.
  skipPauseOn(session, values, now);
  upsertByIdOn(session, fixedExpensesTableInfo(), values, "upsertFixedExpense");
}

int FixedExpensesDao::updateLastGeneratedDateOn(DatabaseSession& session, const std::string& id, DateTime date) {
  const sqlite::SqlValue key[] = {id};
  return updateCheckedOn(session, fixedExpensesTableInfo(),
                         FixedExpensesCompanion{.lastGeneratedDate = std::optional<DateTime>(date)}, "id = ?", key);
}

// Plans without touching the database; bookOn carries out each result. Dates of 1 May, 1 May and 1
// June give two bookings: the first with ordinals 0 and 1, the second with ordinal 0.
std::vector<FixedExpenseBooking> FixedExpensesDao::dueBookings(const FixedExpense& fixedExpense,
                                                              const ScheduleData& schedule, DateTime now,
                                                              const std::string& description) {
  const std::vector<DateTime> dates = pendingDueDates(fixedExpense, schedule, now);
  std::vector<FixedExpenseBooking> bookings;
  // One booking per due instant, with every expense of that instant.
  for (std::size_t first = 0; first < dates.size();) {
    std::size_t end = first;
    while (end < dates.size() && dates[end] == dates[first]) ++end;
    // Only the group that ends the list can pause the row, and only when its instant is at or past
    // the end date. Pausing on an earlier group would make bookOn turn away the ones after it.
    FixedExpenseBooking booking{.fixedExpenseId = fixedExpense.id, .due = dates[first], .expenses = {},
                                .deactivate = end == dates.size() && fixedExpense.endDate &&
                                              dates[first] >= *fixedExpense.endDate};
    for (std::size_t ordinal = 0; ordinal < end - first; ++ordinal) {
      // The id depends on the fixed expense, the instant and the ordinal alone, so planning the
      // same instant again yields the same ids, which bookOn uses to recognise expenses already
      // stored. The creation time is the due instant, so a late run still books into the right
      // day.
      booking.expenses.push_back(ExpensesCompanion{
          .id = fixedExpenseBookingId(fixedExpense.id, dates[first], static_cast<int>(ordinal)),
          .category = fixedExpense.category,
          .description = description,
          .amount = fixedExpense.amount,
          .userId = fixedExpense.userId,
          .createdAt = dates[first]});
    }
    bookings.push_back(std::move(booking));
    first = end;
  }
  return bookings;
}

std::vector<FixedExpense> FixedExpensesDao::getActiveFixedExpensesOn(DatabaseSession& session) {
  return rowsAs<FixedExpense>(session.select("SELECT * FROM fixed_expenses WHERE active = 1 ORDER BY created_at ASC"));
}

// Reads the row afresh, since the booking was planned from an earlier copy. Bookings of one fixed
// expense must be applied in ascending order: once a later instant is recorded, earlier ones are
// turned away with an empty result.
FixedExpenseBookingResult FixedExpensesDao::bookOn(DatabaseSession& session, const FixedExpenseBooking& booking) {
  FixedExpenseBookingResult result;
  const std::optional<FixedExpense> stored =
      selectByIdOn<FixedExpense>(session, fixedExpensesTableInfo(), booking.fixedExpenseId);
  if (!stored || !stored->active) return result;
  if (stored->lastGeneratedDate && *stored->lastGeneratedDate >= booking.due) return result;
  for (const ExpensesCompanion& values : booking.expenses) {
    const std::string& id = values.id.value();
    // An expense that already exists is left as it is and not reported as booked, yet the last
    // generated date still advances past its instant.
    if (ExpensesDao::selectExpense(session, id)) continue;
    ExpensesDao::insertExpense(session, values);
    if (std::optional<Expense> inserted = ExpensesDao::selectExpense(session, id)) result.booked.push_back(*inserted);
  }
  updateLastGeneratedDateOn(session, booking.fixedExpenseId, booking.due);
  if (booking.deactivate) updateActiveOn(session, booking.fixedExpenseId, false);
  // Read after both writes, so the result carries the new date and the active flag as they now
  // stand.
  result.fixedExpense = selectByIdOn<FixedExpense>(session, fixedExpensesTableInfo(), booking.fixedExpenseId);
  return result;
}

}  // namespace tarvex
