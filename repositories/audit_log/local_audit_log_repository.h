// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "data/daos/audit_logs_dao.h"
#include "repositories/audit_log/audit_log_repository.h"

namespace tarvex {

/// The audit log of this device's database. The search text is bound as a
/// LIKE pattern whose "%" and "_" match only themselves.
class LocalAuditLogRepository final : public AuditLogRepository {
 public:
  explicit LocalAuditLogRepository(std::shared_ptr<AuditLogsDao> dao) : dao_(std::move(dao)) {}

  Task<std::vector<AuditLog>> getAll() override { return dao_->getAllLogs(kLimit); }
  Task<std::vector<AuditLog>> getPage(std::optional<AuditLogPageStart> after, int pageSize) override {
    return dao_->getLogsPage(std::move(after), pageSize);
  }
  Stream<std::vector<AuditLog>> watchAllLogs(AuditLogSearch search) override {
    return dao_->watchAllLogs(AuditLogFilter{.action = search.action,
                                             .userId = std::move(search.userId),
                                             .startDate = search.startDate,
                                             .endDate = search.endDate,
                                             .searchQuery = std::move(search.searchQuery),
                                             .limit = kLimit});
  }

 private:
  std::shared_ptr<AuditLogsDao> dao_;
};

}  // namespace tarvex
