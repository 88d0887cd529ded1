// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "data/daos/payroll_dao.h"
#include "network/sync/sync_interceptor.h"
#include "repositories/payroll/payroll_repository.h"

namespace tarvex {

class LocalPayrollRepository final : public PayrollRepository {
 public:
  LocalPayrollRepository(std::shared_ptr<PayrollDao> dao, std::shared_ptr<SyncInterceptor> interceptor)
      : dao_(std::move(dao)), interceptor_(std::move(interceptor)) {}

  Task<std::string> createRun(PayrollRunsCompanion values) override;
  Task<std::string> addItem(PayrollItemsCompanion values) override { return dao_->addItem(std::move(values)); }
  Task<void> updateItemAmount(std::string id, double amount) override;
  /// Removes the line and hands its run over again, the line as a delete.
  Task<int> deleteItem(std::string id) override;
  Task<void> updateRunStatus(std::string id, PayrollStatus status) override;
  Task<std::string> payRun(std::string runId, std::string userId, double amount, std::string description) override;
  Task<void> revertPayRun(std::string runId, std::string expenseId, double amount,
                          std::optional<std::string> reason) override;
  Task<std::optional<EmployeePayrollConfigData>> getConfigForUser(std::string userId) override {
    return dao_->getConfigForUser(std::move(userId));
  }
  Task<std::string> upsertConfig(EmployeePayrollConfigCompanion values) override;

 private:
  /// Reads the run and its lines again and hands them over.
  Task<void> handOverRun(std::string runId, bool isUpdate, std::optional<std::string> reason = std::nullopt,
                         std::vector<std::string> removedItemIds = {});

  std::shared_ptr<PayrollDao> dao_;
  std::shared_ptr<SyncInterceptor> interceptor_;
};

}  // namespace tarvex
