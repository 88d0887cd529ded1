// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/streams/stream.h"
#include "data/daos/audit_logs_dao.h"
#include "data/enums/audit_action.h"
#include "data/tables/audit_logs.h"
#include "data/types/date_time.h"

namespace tarvex {

/// What the audit-log viewer lists: each condition only when given, an empty
/// search text filtering nothing.
struct AuditLogSearch {
  std::optional<AuditAction> action = std::nullopt;
  std::optional<DateTime> endDate = std::nullopt;    ///< created at or before
  std::string searchQuery = {};                      ///< in the entity type or the details
  std::optional<DateTime> startDate = std::nullopt;  ///< created at or after
  std::optional<std::string> userId = std::nullopt;

  bool operator==(const AuditLogSearch&) const = default;
};

/// Reads the audit log; entries are written by the audit service and the
/// write interceptor, never through here. Every list holds at most the 100
/// newest entries, newest first; getPage reads the whole log a page at a time.
class AuditLogRepository {
 public:
  static constexpr int kLimit = 100;

  virtual ~AuditLogRepository() = default;

  virtual Task<std::vector<AuditLog>> getAll() = 0;
  /// The `pageSize` entries after `after` (the last entry of the page before),
  /// newest first, or the newest ones without it; fewer than `pageSize` at
  /// the log's end.
  virtual Task<std::vector<AuditLog>> getPage(std::optional<AuditLogPageStart> after, int pageSize) = 0;
  virtual Stream<std::vector<AuditLog>> watchAllLogs(AuditLogSearch search) = 0;
};

}  // namespace tarvex
