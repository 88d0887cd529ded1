// SPDX-License-Identifier: MIT
#pragma once

#include "repositories/audit_log/audit_log_repository.h"
#include "repositories/frame/repository_provider.h"

namespace tarvex {

// Declares the provider through which other code obtains the audit log's repository.
extern const RepositoryProvider<AuditLogRepository> auditLogRepositoryProvider;

}  // namespace tarvex
