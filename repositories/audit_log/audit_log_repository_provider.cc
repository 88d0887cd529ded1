// SPDX-License-Identifier: MIT
#include "repositories/audit_log/audit_log_repository_provider.h"

#include "repositories/audit_log/local_audit_log_repository.h"
#include "repositories/audit_log/remote_audit_log_repository.h"

namespace tarvex {

// Built without the interceptor: the log is only read here.
const RepositoryProvider<AuditLogRepository> auditLogRepositoryProvider =
    readOnlyRepositoryProvider<AuditLogRepository, LocalAuditLogRepository, RemoteAuditLogRepository>(
        "auditLogRepositoryProvider", &AppDatabase::auditLogsDao);

}  // namespace tarvex
