// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "data/daos/dao.h"
#include "data/tables/sync_logs.h"

namespace tarvex {

class DatabaseSession;

/// @brief The change log the sync server appends to. Reached as `AppDatabase::syncLogsDao()`.
///
/// Each entry's auto-incremented id is the change's sequence number: greater
/// than every number committed before, also after entries were removed. An
/// append inside a transaction commits or rolls back with it. Database errors
/// pass through unchanged.
class SyncLogsDao : public Dao {
 public:
  /// The most entries getEntriesSince answers at once.
  static constexpr int kPageSize = 500;

  using Dao::Dao;

  /// Appends one entry (user id null, id from the database, created_at the time of appending); its sequence number.
  Task<std::int64_t> append(std::string commandType, std::optional<std::string> entityId, std::string entityType,
                            std::string opType, std::string payload,
                            std::optional<std::string> connectionId = std::nullopt);
  /// append's worker-side form, for the job that logs a change with the change
  /// itself; it notes "sync_logs".
  static std::int64_t appendOn(DatabaseSession& session, const std::string& commandType,
                               const std::optional<std::string>& entityId, const std::string& entityType,
                               const std::string& opType, const std::string& payload,
                               const std::optional<std::string>& connectionId = std::nullopt);

  /// One change of a job's entries (appendAllOn).
  struct JobEntry {
    std::optional<std::string> entityId;
    std::string entityType;
    std::string opType;
    std::string payload;
  };
  /// Appends a job's changes in their order, as appendOn would one by one,
  /// with several to a statement; the first one's sequence number (the
  /// others follow it one by one), 0 when there are none. Notes "sync_logs".
  static std::int64_t appendAllOn(DatabaseSession& session, const std::string& commandType,
                                  std::span<const JobEntry> entries,
                                  const std::optional<std::string>& connectionId = std::nullopt);

  /// The first page (at most kPageSize entries) after the sequence number, ascending.
  Task<std::vector<SyncLog>> getEntriesSince(std::int64_t sequence);

  /// The greatest sequence number; 0 on an empty log.
  Task<std::int64_t> getLastSeq();
  /// getLastSeq's worker-side form, for a read that must agree with others of its job.
  static std::int64_t lastSeqOn(DatabaseSession& session);

  /// Empties the log and skips one sequence number, for data that changed
  /// outside it (a restored backup): a terminal's cursor then lies beyond the
  /// empty log or before a gap, so its next resynchronisation is a full
  /// snapshot, never a delta that would miss the change. Worker-side; notes
  /// "sync_logs".
  static void restartOn(DatabaseSession& session);
};

}  // namespace tarvex
