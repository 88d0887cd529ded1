// SPDX-License-Identifier: MIT
#pragma once

#include "repositories/fixed_expenses/fixed_expense_repository.h"
#include "repositories/frame/base_remote_repository.h"

namespace tarvex {

/// The server's fixed expenses. Their edits, deletes and one-column updates
/// are protected on the server (an administrator and a reason): create,
/// update and delete answer a refusal as a failed result, updateActive and
/// updateLastGeneratedDate raise it.
class RemoteFixedExpenseRepository final : public FixedExpenseRepository,
                                           private BaseRemoteRepository<FixedExpense> {
 public:
  explicit RemoteFixedExpenseRepository(RemoteRepositoryParts parts)
      : BaseRemoteRepository(std::move(parts), "fixedExpense") {}

  Task<CommandResult> create(FixedExpense fixedExpense) override {
    return BaseRemoteRepository::create(std::move(fixedExpense));
  }
  Task<CommandResult> update(FixedExpense fixedExpense) override {
    return BaseRemoteRepository::update(std::move(fixedExpense));
  }
  Task<CommandResult> deleteById(std::string id, std::optional<std::string> reason) override {
    return remove(std::move(id), std::move(reason));
  }
  Task<std::vector<FixedExpense>> getAll() override { return BaseRemoteRepository::getAll(); }
  /// The active rows of "watchAll:fixedExpense", in the server's order.
  Task<std::vector<FixedExpense>> getActiveFixedExpenses() override;
  Stream<std::vector<FixedExpense>> watchAllFixedExpenses(FixedExpenseFilter filter) override;
  Task<void> updateActive(std::string id, bool active) override;
  Task<void> updateLastGeneratedDate(std::string id, DateTime date) override;
  /// Refused: the server books for the whole shop (bookDueOnServer).
  Task<FixedExpenseBookingResult> book(FixedExpenseBooking booking) override;
  /// The custom command "bookDue" with the language; a refused or failed
  /// command is raised.
  Task<std::vector<Expense>> bookDueOnServer(std::string language) override;
};

}  // namespace tarvex
