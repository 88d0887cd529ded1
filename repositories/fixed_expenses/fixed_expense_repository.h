// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/streams/stream.h"
#include "data/daos/fixed_expenses_dao.h"
#include "data/tables/fixed_expenses.h"
#include "data/types/date_time.h"
#include "network/sync/command_result.h"

namespace tarvex {

/// The recurring costs with their schedules.
class FixedExpenseRepository {
 public:
  virtual ~FixedExpenseRepository() = default;

  /// Stores the fixed expense under its own id; the answer carries that id.
  virtual Task<CommandResult> create(FixedExpense fixedExpense) = 0;
  /// An edit of a protected record: the signed-in administrator. The creation
  /// time and the last generated date stay as stored when the edit is saved
  /// (the generator may have booked while the form was open).
  /// @throw Refusal protectedRecordsAdminOnly
  virtual Task<CommandResult> update(FixedExpense fixedExpense) = 0;
  /// A delete of a protected record: the signed-in administrator and a reason,
  /// which goes with the audit entry.
  /// @throw Refusal protectedRecordsAdminOnly,
  ///        then "Motivo obligatorio" for a blank reason; nothing is deleted.
  virtual Task<CommandResult> deleteById(std::string id, std::optional<std::string> reason = std::nullopt) = 0;
  /// Newest first.
  virtual Task<std::vector<FixedExpense>> getAll() = 0;
  /// The active ones, oldest first.
  virtual Task<std::vector<FixedExpense>> getActiveFixedExpenses() = 0;
  /// The given filters together, newest first.
  virtual Stream<std::vector<FixedExpense>> watchAllFixedExpenses(FixedExpenseFilter filter) = 0;
  /// The pause switch: the signed-in administrator; an id without a row
  /// changes nothing.
  /// @throw Refusal protectedRecordsAdminOnly
  virtual Task<void> updateActive(std::string id, bool active) = 0;
  /// One column, without a hand-over; an id without a row changes nothing.
  virtual Task<void> updateLastGeneratedDate(std::string id, DateTime date) = 0;
  /// The generator's booking of one due instant, one transaction with its
  /// hand-over (FixedExpensesDao::bookOn): the expenses inserted unless
  /// present, the last generated date moved to the instant, the fixed expense
  /// paused when the booking reaches its end date. Needs nobody signed in.
  /// Only the device that owns the data books: a client's repository refuses.
  /// @throw std::logic_error on a client
  virtual Task<FixedExpenseBookingResult> book(FixedExpenseBooking booking) = 0;
  /// A client's booking run: its server books every due instant of the
  /// active fixed expenses at the server's own time, each expense described
  /// in the catalogue of `language` ("es", "en_US"; Spanish when it has
  /// none), and answers the expenses that this request inserted (none for an
  /// instant another terminal or the server booked first).
  /// @throw std::logic_error on the device that owns the data, which books itself
  virtual Task<std::vector<Expense>> bookDueOnServer(std::string language) = 0;
};

}  // namespace tarvex
