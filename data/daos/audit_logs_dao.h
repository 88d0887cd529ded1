// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/streams/stream.h"
#include "data/daos/dao.h"
#include "data/enums/audit_action.h"
#include "data/enums/user_role.h"
#include "data/tables/audit_logs.h"
#include "data/types/date_time.h"

namespace tarvex {

class DatabaseSession;

/// What watchAllLogs lists: the conditions that are given, joined with AND.
struct AuditLogFilter {
  std::optional<AuditAction> action{};
  std::optional<std::string> userId{};
  std::optional<DateTime> startDate{};  ///< created_at at or after (whole seconds)
  std::optional<DateTime> endDate{};    ///< created_at at or before (whole seconds)
  /// entity_type or details LIKE "%text%" ("%" and "_" only themselves); empty: no filter.
  std::optional<std::string> searchQuery{};
  int limit = 100;
  /// The entries about these entity types (exact names) are left out, before the limit.
  std::vector<std::string> leftOutEntityTypes{};
};

/// The entry a page of the whole log follows: the next page holds the
/// entries older than it (same created_at: smaller id).
struct AuditLogPageStart {
  DateTime createdAt;
  std::string id;
};

/// @brief The audit log: entries are appended, read and pruned by age, never
/// changed. Reached as `AppDatabase::auditLogsDao()`.
///
/// Every list is newest first (by created_at) and cut at its row limit.
/// Database errors pass through unchanged.
class AuditLogsDao : public Dao {
 public:
  using Dao::Dao;

  /// Appends an entry under a new id, made at the database's time (its stamps); the id.
  Task<std::string> log(AuditAction action, std::string entityType, std::optional<std::string> entityId,
                        std::optional<std::string> details, std::optional<std::string> userId,
                        std::optional<std::string> userName, std::optional<UserRole> userRole,
                        std::optional<std::string> reason = std::nullopt);
  /// log's worker-side form, for a job that writes an entry among other
  /// writes; it notes the table it writes.
  static std::string logOn(DatabaseSession& session, AuditAction action, const std::string& entityType,
                           const std::optional<std::string>& entityId, const std::optional<std::string>& details,
                           const std::optional<std::string>& userId, const std::optional<std::string>& userName,
                           std::optional<UserRole> userRole, const std::optional<std::string>& reason = std::nullopt);

  Task<std::optional<AuditLog>> getById(std::string id);
  Task<std::vector<AuditLog>> getAllLogs(int limit = 100);
  Task<std::vector<AuditLog>> getLogsByUser(std::string userId, int limit);
  /// The newest matching entries; re-emitted after every change of audit_logs.
  Stream<std::vector<AuditLog>> watchAllLogs(AuditLogFilter filter = {});
  /// The read of getAllLogs, getLogsByUser and watchAllLogs, worker-side.
  static std::vector<AuditLog> getLogsOn(DatabaseSession& session, const AuditLogFilter& filter);

  /// One page of the whole log, newest first (entries of one created_at by id
  /// descending): the `pageSize` entries after `after`, or the newest ones
  /// without it. Entries written while a reader pages do not shift the pages
  /// it has still to read. None when `pageSize` is below 1.
  Task<std::vector<AuditLog>> getLogsPage(std::optional<AuditLogPageStart> after, int pageSize);
  /// The worker-side form; the entries about `leftOutEntityTypes` are not on any page.
  static std::vector<AuditLog> getLogsPageOn(DatabaseSession& session, const std::optional<AuditLogPageStart>& after,
                                             int pageSize, const std::vector<std::string>& leftOutEntityTypes = {});

  /// The newest `limit` entries (none when below 1), newest first, entries
  /// of one created_at by id descending; handed to `onPage` `pageSize` at a
  /// time as they are read, so a long log is never held whole as rows and
  /// entries. For one consistent list run it inside a transaction.
  /// @throw std::invalid_argument when `pageSize` is below 1.
  static void forEachNewestPageOn(DatabaseSession& session, int limit, int pageSize,
                                  const std::function<void(const std::vector<AuditLog>&)>& onPage);

  /// Deletes the entries created strictly before the cutoff (whole seconds); how many.
  Task<int> deleteOldLogs(DateTime cutoff);
  static int deleteOldLogsOn(DatabaseSession& session, DateTime cutoff);
  /// The ids of the entries deleteOldLogsOn would delete at that cutoff.
  static std::vector<std::string> idsCreatedBeforeOn(DatabaseSession& session, DateTime cutoff);
};

}  // namespace tarvex
