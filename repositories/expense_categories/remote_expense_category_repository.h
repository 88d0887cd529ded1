// SPDX-License-Identifier: MIT
#pragma once

#include "repositories/expense_categories/expense_category_repository.h"
#include "repositories/frame/base_remote_repository.h"

namespace tarvex {

/// The server's expense categories.
class RemoteExpenseCategoryRepository final : public ExpenseCategoryRepository,
                                              private BaseRemoteRepository<ExpenseCategory> {
 public:
  explicit RemoteExpenseCategoryRepository(RemoteRepositoryParts parts)
      : BaseRemoteRepository(std::move(parts), "expenseCategory") {}

  Task<CommandResult> create(ExpenseCategory category) override {
    return BaseRemoteRepository::create(std::move(category));
  }
  Task<CommandResult> update(ExpenseCategory category) override {
    return BaseRemoteRepository::update(std::move(category));
  }
  Task<CommandResult> deleteById(std::string id) override { return remove(std::move(id)); }
  Task<std::vector<ExpenseCategory>> getAll() override { return BaseRemoteRepository::getAll(); }
  Stream<std::vector<ExpenseCategory>> watchAll() override { return BaseRemoteRepository::watchAll(); }
};

}  // namespace tarvex
