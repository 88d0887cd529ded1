// SPDX-License-Identifier: MIT
#include "repositories/audit_log/audit_log_repository_provider.h"

#include "repositories/audit_log/local_audit_log_repository.h"
#include "repositories/audit_log/remote_audit_log_repository.h"

namespace tarvex {

// Built without the interceptor: the log is only read here.
const RepositoryProvider<AuditLogRepository> auditLogRepositoryProvider = modeRepositoryProvider<AuditLogRepository>(
    "auditLogRepositoryProvider",
    [](Ref& ref) -> std::shared_ptr<AuditLogRepository> {
      return std::make_shared<LocalAuditLogRepository>(watchDao(ref, &AppDatabase::auditLogsDao));
    },
    [](Ref& ref) -> std::shared_ptr<AuditLogRepository> {
      return std::make_shared<RemoteAuditLogRepository>(watchQueriesAndGateway(ref));
    });

}  // namespace tarvex
