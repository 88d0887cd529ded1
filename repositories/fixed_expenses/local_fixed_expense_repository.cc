// SPDX-License-Identifier: MIT
#include "repositories/fixed_expenses/local_fixed_expense_repository.h"

#include <utility>

#include "repositories/frame/hand_over.h"

namespace tarvex {
namespace {

// Every field but the creation time: the column's default on insert, the
// stored one on update.
FixedExpensesCompanion writtenFields(const FixedExpense& fixedExpense) {
  return {.id = fixedExpense.id,
          .category = fixedExpense.category,
          .description = fixedExpense.description,
          .amount = fixedExpense.amount,
          .userId = fixedExpense.userId,
          .frequency = fixedExpense.frequency,
          .frequencyInterval = fixedExpense.frequencyInterval,
          .scheduleData = fixedExpense.scheduleData,
          .lastGeneratedDate = fixedExpense.lastGeneratedDate,
          .endDate = fixedExpense.endDate,
          .active = fixedExpense.active};
}

}  // namespace

Task<CommandResult> LocalFixedExpenseRepository::create(FixedExpense fixedExpense) {
  std::string id = co_await dao_->createFixedExpense(writtenFields(fixedExpense));
  if (std::optional<FixedExpense> stored = co_await dao_->getFixedExpenseById(id)) {
    co_await handOverLogged(interceptor_->syncFixedExpense(*stored, false), "Fixed expense create");
  }
  co_return CommandResult::localSuccess(id);
}

Task<CommandResult> LocalFixedExpenseRepository::update(FixedExpense fixedExpense) {
  interceptor_->requireAdmin();
  co_await dao_->upsertFixedExpense(writtenFields(fixedExpense));
  co_await handOverLogged(interceptor_->syncFixedExpense(std::move(fixedExpense), true), "Fixed expense update");
  co_return CommandResult::localSuccess();
}

Task<CommandResult> LocalFixedExpenseRepository::delete_(std::string id, std::optional<std::string> reason) {
  interceptor_->requireAdmin();
  co_await dao_->deleteFixedExpense(id);
  co_await handOverLogged(interceptor_->syncFixedExpenseDelete(id, std::move(reason)), "Fixed expense delete");
  co_return CommandResult::localSuccess();
}

Task<void> LocalFixedExpenseRepository::updateActive(std::string id, bool active) {
  co_await dao_->updateActive(std::move(id), active);
}

Task<void> LocalFixedExpenseRepository::updateLastGeneratedDate(std::string id, DateTime date) {
  co_await dao_->updateLastGeneratedDate(std::move(id), date);
}

}  // namespace tarvex
