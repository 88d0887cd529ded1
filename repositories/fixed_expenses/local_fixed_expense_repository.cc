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
  auto write = dao_->createFixedExpense(writtenFields(fixedExpense));
  std::string id = co_await std::move(write);
  auto read = dao_->getFixedExpenseById(id);
  if (std::optional<FixedExpense> stored = co_await std::move(read)) {
    auto handOver = handOverLogged(interceptor_->syncFixedExpense(*stored, false), "Fixed expense create");
    co_await std::move(handOver);
  }
  co_return CommandResult::localSuccess(id);
}

Task<CommandResult> LocalFixedExpenseRepository::update(FixedExpense fixedExpense) {
  interceptor_->requireAdmin();
  auto write = dao_->upsertFixedExpense(writtenFields(fixedExpense));
  co_await std::move(write);
  auto handOver = handOverLogged(interceptor_->syncFixedExpense(std::move(fixedExpense), true), "Fixed expense update");
  co_await std::move(handOver);
  co_return CommandResult::localSuccess();
}

Task<CommandResult> LocalFixedExpenseRepository::deleteById(std::string id, std::optional<std::string> reason) {
  interceptor_->requireAdmin();
  auto write = dao_->deleteFixedExpense(id);
  co_await std::move(write);
  auto handOver = handOverLogged(interceptor_->syncFixedExpenseDelete(id, std::move(reason)), "Fixed expense delete");
  co_await std::move(handOver);
  co_return CommandResult::localSuccess();
}

Task<void> LocalFixedExpenseRepository::updateActive(std::string id, bool active) {
  auto write = dao_->updateActive(std::move(id), active);
  co_await std::move(write);
}

Task<void> LocalFixedExpenseRepository::updateLastGeneratedDate(std::string id, DateTime date) {
  auto write = dao_->updateLastGeneratedDate(std::move(id), date);
  co_await std::move(write);
}

}  // namespace tarvex
