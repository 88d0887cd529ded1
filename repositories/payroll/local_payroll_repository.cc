// SPDX-License-Identifier: MIT
#include "repositories/payroll/local_payroll_repository.h"

#include <utility>
#include <vector>

namespace tarvex {

Task<void> LocalPayrollRepository::handOverRun(std::string runId, bool isUpdate, std::optional<std::string> reason) {
  std::optional<PayrollRun> run = co_await dao_->getRunById(runId);
  if (!run) co_return;
  std::vector<PayrollItem> items = co_await dao_->getItemsForRun(runId);
  co_await interceptor_->syncPayrollRun(std::move(*run), std::move(items), isUpdate, std::move(reason));
}

Task<std::string> LocalPayrollRepository::createRun(PayrollRunsCompanion values) {
  std::string id = co_await dao_->createRun(std::move(values));
  co_await handOverRun(id, false);
  co_return id;
}

Task<void> LocalPayrollRepository::updateItemAmount(std::string id, double amount) {
  co_await dao_->updateItemAmount(std::move(id), amount);
}

Task<void> LocalPayrollRepository::updateRunStatus(std::string id, PayrollStatus status) {
  co_await dao_->updateRunStatus(id, status);
  co_await handOverRun(id, true);
}

Task<std::string> LocalPayrollRepository::payRun(std::string runId, std::string userId, double amount,
                                                 std::string description) {
  std::string expenseId = co_await dao_->payRun(std::move(description), runId, std::move(userId), amount);
  co_await handOverRun(runId, true);
  co_return expenseId;
}

Task<void> LocalPayrollRepository::revertPayRun(std::string runId, std::string expenseId, double amount,
                                                std::optional<std::string> reason) {
  co_await dao_->revertPayRun(std::move(expenseId), runId, amount);
  co_await handOverRun(runId, true, std::move(reason));
}

Task<std::string> LocalPayrollRepository::upsertConfig(EmployeePayrollConfigCompanion values) {
  const std::string userId = values.userId.present() ? values.userId.value() : std::string();
  std::string id = co_await dao_->upsertConfig(std::move(values));
  if (std::optional<EmployeePayrollConfigData> config = co_await dao_->getConfigForUser(userId)) {
    co_await interceptor_->syncPayrollConfig(std::move(*config));
  }
  co_return id;
}

}  // namespace tarvex
