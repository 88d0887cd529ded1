// SPDX-License-Identifier: MIT
#pragma once

#include "repositories/expenses/expense_repository.h"
#include "repositories/frame/base_remote_repository.h"

namespace tarvex {

/// The server's expenses. Edits and deletes are protected on the server (an
/// administrator and a reason); a refusal comes back as a failed result.
class RemoteExpenseRepository final : public ExpenseRepository, private BaseRemoteRepository<Expense> {
 public:
  // The entity name completes the inherited query names, so getAll asks for "watchAll:expense".
  // The queries with filters or totals spell the same name out in their own text, so a change here
  // must be made there too.
  explicit RemoteExpenseRepository(RemoteRepositoryParts parts) : BaseRemoteRepository(std::move(parts), "expense") {}

  // The base class must be named in the call: a plain create would find this override first and
  // call itself without end.
  Task<CommandResult> create(Expense expense) override { return BaseRemoteRepository::create(std::move(expense)); }
  Task<CommandResult> update(Expense expense, std::string reason) override {
    // The reason is a plain string here, so the base always receives one: even "" is sent as
    // "auditReason".
    return BaseRemoteRepository::update(std::move(expense), std::move(reason));
  }
  Task<CommandResult> deleteById(std::string id, std::optional<std::string> reason) override {
    // No reason and an empty reason stay different: the first sends a delete without data, the
    // second sends {"auditReason": ""}.
    return remove(std::move(id), std::move(reason));
  }
  Task<std::vector<Expense>> getAll() override { return BaseRemoteRepository::getAll(); }
  Stream<std::vector<Expense>> watchAll() override { return BaseRemoteRepository::watchAll(); }
  Stream<std::vector<Expense>> watchAllExpenses(ExpenseFilter filter) override;
  Stream<std::vector<ExpenseCategoryTotal>> watchExpensesByCategory(std::optional<DateTime> startDate,
                                                                    std::optional<DateTime> endDate) override;
  Stream<std::vector<ExpenseDayTotal>> watchExpensesByDay(std::optional<DateTime> startDate,
                                                          std::optional<DateTime> endDate) override;
};

}  // namespace tarvex
