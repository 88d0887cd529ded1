// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "data/daos/payroll_dao.h"
#include "network/sync/sync_interceptor.h"
#include "repositories/payroll/payroll_repository.h"

namespace tarvex {

/// The payroll on this device's database (see PayrollRepository).
class LocalPayrollRepository final : public PayrollRepository {
 public:
  LocalPayrollRepository(std::shared_ptr<PayrollDao> dao, std::shared_ptr<SyncInterceptor> interceptor)
      : dao_(std::move(dao)), interceptor_(std::move(interceptor)) {}

  // The reads go straight to the DAO; the interceptor takes part only in the writes.
  Stream<std::vector<PayrollRun>> watchRuns() override { return dao_->watchRuns(); }
  Stream<std::vector<PayrollItem>> watchAllItems() override { return dao_->watchAllItems(); }
  Stream<std::vector<PayrollItem>> watchItemsForRun(std::string runId) override {
    return dao_->watchItemsForRun(std::move(runId));
  }
  Stream<std::vector<EmployeePayrollConfigData>> watchAllConfigs() override { return dao_->watchAllConfigs(); }
  Stream<std::optional<EmployeePayrollConfigData>> watchConfigForUser(std::string userId) override {
    return dao_->watchConfigForUser(std::move(userId));
  }
  Task<std::optional<EmployeePayrollConfigData>> getConfigForUser(std::string userId) override {
    return dao_->getConfigForUser(std::move(userId));
  }
  Task<PayrollSuggestionInputs> suggestionInputs(std::string userId, DateTime start, DateTime end) override;

  // A default argument is chosen by the static type of the caller's pointer, so this one has to
  // stay equal to the default in PayrollRepository.
  Task<std::string> createRun(PayrollRunsCompanion run, std::vector<PayrollItemsCompanion> lines = {}) override;
  Task<std::string> addItem(PayrollItemsCompanion values) override;
  Task<void> updateItemAmount(std::string id, double amount) override;
  // Passes on the count from the DAO, whereas updateItemAmount and updateRunStatus drop theirs.
  Task<int> deleteItem(std::string id) override;
  Task<void> updateRunStatus(std::string id, PayrollStatus status) override;
  Task<PayrollPayment> payRun(std::string runId, std::string description) override;
  Task<void> revertPayRun(std::string runId, std::string reason) override;
  Task<std::string> upsertConfig(EmployeePayrollConfigCompanion values) override;

 private:
  // Serves the plain reads directly and, through attachedDatabase(), gives the database on which
  // the write jobs run.
  std::shared_ptr<PayrollDao> dao_;
  // The writes copy this pointer into their own coroutine, so one under way keeps the interceptor
  // even after the repository is gone.
  std::shared_ptr<SyncInterceptor> interceptor_;
};

}  // namespace tarvex
