// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/async/task.h"
#include "core/streams/stream.h"
#include "data/daos/catalog_dao.h"
#include "data/models/fixed_expense_schedule.h"
#include "data/tables/expenses.h"
#include "data/tables/fixed_expenses.h"
#include "data/types/date_time.h"

namespace tarvex {

class DatabaseSession;

extern template class CatalogDao<FixedExpensesTable>;

/// What watchAllFixedExpenses lists: the conditions that are given, joined with AND.
struct FixedExpenseFilter {
  std::optional<bool> active{};
  std::optional<std::string> category{};  ///< exact name; empty: no filter
  /// description or category LIKE "%text%" ("%" and "_" only themselves); empty: no filter.
  std::optional<std::string> searchQuery{};
};

/// One due instant of a fixed expense to book: its expenses (each under the
/// name-based id of the fixed expense, the instant and its ordinal) and
/// whether the booking reaches the end date and so pauses the fixed expense.
struct FixedExpenseBooking {
  std::string fixedExpenseId;
  DateTime due;
  std::vector<ExpensesCompanion> expenses;
  bool deactivate = false;
};

/// What a booking stored: the expenses inserted (none when the instant was
/// booked before) and the fixed expense as it stands afterwards.
struct FixedExpenseBookingResult {
  std::vector<Expense> booked;
  std::optional<FixedExpense> fixedExpense;
};

/// @brief The scheduled fixed expenses. Reached as `AppDatabase::fixedExpensesDao()`.
///
/// The schedule's JSON is stored and returned unchanged; nothing here stamps a
/// change time. Database and validation errors pass through unchanged.
class FixedExpensesDao : public CatalogDao<FixedExpensesTable> {
 public:
  /// The lists' order: newest first.
  static constexpr std::string_view kListOrder = "created_at DESC";

  explicit FixedExpensesDao(AppDatabase& database) : CatalogDao(database, kListOrder) {}

 private:
  /// When `values` turn a paused row active, their last generated date
  /// becomes the last due date at or before `now` of the schedule they store
  /// (the stored row with their columns over it).
  static void skipPauseOn(DatabaseSession& session, FixedExpensesCompanion& values, DateTime now);

 public:

  /// The amount rule of every fixed-expense write, whoever asked for it: a
  /// given amount must be a finite number above 0.
  /// @throw Refusal amountNotPositive.
  static void checkFixedExpenseAmount(const FixedExpensesCompanion& values);

  /// Inserts under the given id, else a new one; the id.
  Task<std::string> createFixedExpense(FixedExpensesCompanion values) { return createRow(std::move(values)); }
  Task<std::optional<FixedExpense>> getFixedExpenseById(std::string id) { return getRowById(std::move(id)); }
  /// Newest first.
  Task<std::vector<FixedExpense>> getAllFixedExpenses();
  static std::vector<FixedExpense> getAllFixedExpensesOn(DatabaseSession& session);
  /// The active ones, oldest first: the order the generator goes through them.
  Task<std::vector<FixedExpense>> getActiveFixedExpenses();
  /// The matching rows, newest first; re-emitted after every change of fixed_expenses.
  Stream<std::vector<FixedExpense>> watchAllFixedExpenses(FixedExpenseFilter filter = {});
  /// One evaluation of watchAllFixedExpenses, worker-side.
  static std::vector<FixedExpense> filteredFixedExpensesOn(DatabaseSession& session, const FixedExpenseFilter& filter);

  /// Writes `active` only (a resume at `now` skips the pause, updateActiveOn); the rows changed.
  Task<int> updateActive(std::string id, bool active, DateTime now = DateTime::now());
  /// Writes `last_generated_date` only; the rows changed.
  Task<int> updateLastGeneratedDate(std::string id, DateTime date);
  /// The two writes' worker-side forms; they note the table. A pause skips
  /// what falls due while it lasts: resuming at `now` moves the last generated
  /// date up to the last due date at or before `now`, so the next booking is
  /// the first due date after the resume.
  static int updateActiveOn(DatabaseSession& session, const std::string& id, bool active,
                            DateTime now = DateTime::now());
  static int updateLastGeneratedDateOn(DatabaseSession& session, const std::string& id, DateTime date);
  /// An edit's write (insert or update by id): an edit that turns a paused
  /// row active skips its pause at `now` as updateActiveOn does, by the
  /// schedule, interval and end date the edit stores.
  static void upsertEditedOn(DatabaseSession& session, FixedExpensesCompanion values, DateTime now);

  /// A booking's steps, inside the caller's transaction: nothing when the row
  /// is gone or paused or its stored last generated date is at or after the
  /// instant (an earlier run, another process); else each expense inserted
  /// unless its id exists, the last generated date set to the instant and,
  /// when asked, the row paused. Notes the tables it writes.
  static FixedExpenseBookingResult bookOn(DatabaseSession& session, const FixedExpenseBooking& booking);
  /// The bookings of a fixed expense's due dates at `now` (pendingDueDates),
  /// one per instant in ascending order, each expense described as
  /// `description`; the last one pauses the row when it reaches the end date.
  static std::vector<FixedExpenseBooking> dueBookings(const FixedExpense& fixedExpense, const ScheduleData& schedule,
                                                      DateTime now, const std::string& description);
  /// The active rows, oldest first, inside the caller's job.
  static std::vector<FixedExpense> getActiveFixedExpensesOn(DatabaseSession& session);

  /// Stores the row as given: inserted when no row has its id, else its given
  /// columns are written and the absent ones keep their stored values (the
  /// creation time, the active flag). The value set must hold every column an
  /// insert requires. One worker job, inside the caller's transaction if any.
  /// @throw std::invalid_argument when the id is absent.
  Task<void> upsertFixedExpense(FixedExpensesCompanion values) {
    return upsertRow(std::move(values), "upsertFixedExpense");
  }
  /// Deletes by id; the rows deleted.
  Task<int> deleteFixedExpense(std::string id) { return deleteRowById(std::move(id)); }
};

}  // namespace tarvex
