// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "core/async/clock.h"
#include "data/daos/fixed_expenses_dao.h"
#include "network/sync/sync_interceptor.h"
#include "repositories/frame/local_writes.h"
#include "repositories/fixed_expenses/fixed_expense_repository.h"

namespace tarvex {

// Keeps the fixed expenses in this device's database. Lists and streams come straight from the
// DAO. Writes take three routes: create and deleteById go through writes_, update and book through
// commitLocalWrite with their own session work, and the two one-column updates through the DAO.
// Edits, deletes and the pause switch require an administrator before they write; create and book
// do not.
class LocalFixedExpenseRepository final : public FixedExpenseRepository {
 public:
  /// `clock` is "now" of a resume, which skips what fell due while paused.
  LocalFixedExpenseRepository(std::shared_ptr<FixedExpensesDao> dao, std::shared_ptr<SyncInterceptor> interceptor,
                              std::shared_ptr<Clock> clock = systemClock())
      : dao_(std::move(dao)), interceptor_(std::move(interceptor)), clock_(std::move(clock)) {}

  Task<CommandResult> create(FixedExpense fixedExpense) override;
  Task<CommandResult> update(FixedExpense fixedExpense) override;
  Task<CommandResult> deleteById(std::string id, std::optional<std::string> reason) override;
  Task<std::vector<FixedExpense>> getAll() override { return dao_->getAllFixedExpenses(); }
  Task<std::vector<FixedExpense>> getActiveFixedExpenses() override { return dao_->getActiveFixedExpenses(); }
  Stream<std::vector<FixedExpense>> watchAllFixedExpenses(FixedExpenseFilter filter) override {
    return dao_->watchAllFixedExpenses(std::move(filter));
  }
  Task<void> updateActive(std::string id, bool active) override;
  Task<void> updateLastGeneratedDate(std::string id, DateTime date) override;
  Task<FixedExpenseBookingResult> book(FixedExpenseBooking booking) override;
  /// Refused: this device books itself (book).
  Task<std::vector<Expense>> bookDueOnServer(std::string language) override;

 private:
  // The one place where the clock becomes a DateTime, so edits and the pause switch share the same
  // time source.
  DateTime now() const { return DateTime::fromMicroseconds(clock_->nowMicroseconds()); }

  std::shared_ptr<FixedExpensesDao> dao_;
  std::shared_ptr<SyncInterceptor> interceptor_;
  std::shared_ptr<Clock> clock_;
  // Must stay declared after dao_ and interceptor_: members are initialised in declaration order,
  // and this initialiser uses both. It also dereferences dao_, so a null DAO already fails at
  // construction.
  LocalTableWrites<FixedExpensesTable> writes_{dao_->attachedDatabase(), interceptor_, "Fixed expense"};
};

}  // namespace tarvex
