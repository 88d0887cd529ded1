// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/streams/stream.h"
#include "data/tables/expense_categories.h"
#include "network/sync/command_result.h"

namespace tarvex {

/// The expense categories. Expenses name their category by text, so nothing
/// here touches an expense.
class ExpenseCategoryRepository {
 public:
  virtual ~ExpenseCategoryRepository() = default;

  /// Stores the category under its own id; the answer carries that id. A name
  /// that is empty, longer than 100 characters or taken fails.
  virtual Task<CommandResult> create(ExpenseCategory category) = 0;
  /// Writes name, icon and colour (inserting the row again when it is gone);
  /// the creation time stays.
  virtual Task<CommandResult> update(ExpenseCategory category) = 0;
  virtual Task<CommandResult> deleteById(std::string id) = 0;
  /// By name.
  virtual Task<std::vector<ExpenseCategory>> getAll() = 0;
  virtual Stream<std::vector<ExpenseCategory>> watchAll() = 0;
};

}  // namespace tarvex
