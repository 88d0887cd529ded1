// SPDX-License-Identifier: MIT
#include "repositories/payroll/local_payroll_repository.h"

#include <utility>
#include <vector>

namespace tarvex {

Task<void> LocalPayrollRepository::handOverRun(std::string runId, bool isUpdate, std::optional<std::string> reason,
                                               std::vector<std::string> removedItemIds) {
  auto read = dao_->getRunById(runId);
  std::optional<PayrollRun> run = co_await std::move(read);
  if (!run) co_return;
  auto readItems = dao_->getItemsForRun(runId);
  std::vector<PayrollItem> items = co_await std::move(readItems);
  auto handOver = interceptor_->syncPayrollRun(std::move(*run), std::move(items), isUpdate, std::move(reason),
                                               std::move(removedItemIds));
  co_await std::move(handOver);
}

Task<std::string> LocalPayrollRepository::createRun(PayrollRunsCompanion values) {
  auto write = dao_->createRun(std::move(values));
  std::string id = co_await std::move(write);
  auto handOver = handOverRun(id, false);
  co_await std::move(handOver);
  co_return id;
}

Task<int> LocalPayrollRepository::deleteItem(std::string id) {
  auto read = dao_->getItemById(id);
  const std::optional<PayrollItem> item = co_await std::move(read);
  auto remove = dao_->deleteItem(id);
  const int deleted = co_await std::move(remove);
  if (deleted > 0 && item) {
    auto handOver = handOverRun(item->runId, true, std::nullopt, {id});
    co_await std::move(handOver);
  }
  co_return deleted;
}

Task<void> LocalPayrollRepository::updateItemAmount(std::string id, double amount) {
  auto write = dao_->updateItemAmount(std::move(id), amount);
  co_await std::move(write);
}

Task<void> LocalPayrollRepository::updateRunStatus(std::string id, PayrollStatus status) {
  auto write = dao_->updateRunStatus(id, status);
  co_await std::move(write);
  auto handOver = handOverRun(id, true);
  co_await std::move(handOver);
}

Task<std::string> LocalPayrollRepository::payRun(std::string runId, std::string userId, double amount,
                                                 std::string description) {
  auto write = dao_->payRun(std::move(description), runId, std::move(userId), amount);
  std::string expenseId = co_await std::move(write);
  auto handOver = handOverRun(runId, true);
  co_await std::move(handOver);
  co_return expenseId;
}

Task<void> LocalPayrollRepository::revertPayRun(std::string runId, std::string expenseId, double amount,
                                                std::optional<std::string> reason) {
  auto write = dao_->revertPayRun(std::move(expenseId), runId, amount);
  co_await std::move(write);
  auto handOver = handOverRun(runId, true, std::move(reason));
  co_await std::move(handOver);
}

Task<std::string> LocalPayrollRepository::upsertConfig(EmployeePayrollConfigCompanion values) {
  const std::string userId = values.userId.present() ? values.userId.value() : std::string();
  auto write = dao_->upsertConfig(std::move(values));
  std::string id = co_await std::move(write);
  auto read = dao_->getConfigForUser(userId);
  if (std::optional<EmployeePayrollConfigData> config = co_await std::move(read)) {
    auto handOver = interceptor_->syncPayrollConfig(std::move(*config));
    co_await std::move(handOver);
  }
  co_return id;
}

}  // namespace tarvex
