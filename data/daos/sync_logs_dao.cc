// SPDX-License-Identifier: MIT
#include "data/daos/sync_logs_dao.h"

#include "data/daos/steps/change_log_restart.h"

#include <utility>

#include "data/daos/dao_rows.h"
#include "data/session/database_session.h"
#include "data/tables/table_writes.h"

namespace tarvex {

std::int64_t SyncLogsDao::appendOn(DatabaseSession& session, const std::string& commandType,
                                   const std::optional<std::string>& entityId, const std::string& entityType,
                                   const std::string& opType, const std::string& payload,
                                   const std::optional<std::string>& connectionId) {
  const SyncLogsCompanion values{.commandType = commandType,
                                 .opType = opType,
                                 .entityType = entityType,
                                 .entityId = entityId,
                                 .payload = payload,
                                 .userId = std::optional<std::string>(),
                                 .connectionId = connectionId};
  const ColumnValues columns = values.toColumns();
  checkIntegrity(syncLogsTableInfo(), columns, /*inserting=*/true, [&values] { return values.toString(); });
  const std::int64_t sequence = insertRow(session, syncLogsTableInfo(), columns);
  session.noteWrites({"sync_logs"});
  return sequence;
}

std::int64_t SyncLogsDao::appendAllOn(DatabaseSession& session, const std::string& commandType,
                                      std::span<const JobEntry> entries,
                                      const std::optional<std::string>& connectionId) {
  if (entries.empty()) return 0;
  std::vector<ColumnValues> rows;
  rows.reserve(entries.size());
  for (const JobEntry& entry : entries) {
    const SyncLogsCompanion values{.commandType = commandType,
                                   .opType = entry.opType,
                                   .entityType = entry.entityType,
                                   .entityId = entry.entityId,
                                   .payload = entry.payload,
                                   .userId = std::optional<std::string>(),
                                   .connectionId = connectionId};
    rows.push_back(values.toColumns());
    checkIntegrity(syncLogsTableInfo(), rows.back(), /*inserting=*/true, [&values] { return values.toString(); });
  }
  const std::int64_t last = insertRows(session, syncLogsTableInfo(), rows);
  session.noteWrites({"sync_logs"});
  return last - static_cast<std::int64_t>(entries.size()) + 1;
}

Task<std::int64_t> SyncLogsDao::append(std::string commandType, std::optional<std::string> entityId,
                                       std::string entityType, std::string opType, std::string payload,
                                       std::optional<std::string> connectionId) {
  auto job = [=](DatabaseSession& session) {
    return appendOn(session, commandType, entityId, entityType, opType, payload, connectionId);
  };
  auto insert = db().run({"sync_logs"}, std::move(job));
  co_return co_await std::move(insert);
}

Task<std::vector<SyncLog>> SyncLogsDao::getEntriesSince(std::int64_t sequence) {
  auto read = db().syncLogs().selectWhere("id > ?", {sequence}, "id ASC", kPageSize);
  const auto rows = co_await std::move(read);
  co_return rowsAs<SyncLog>(rows);
}

std::int64_t SyncLogsDao::lastSeqOn(DatabaseSession& session) {
  const auto rows = session.select("SELECT MAX(id) AS max_id FROM sync_logs");
  if (rows.empty()) return 0;
  const auto* last = std::get_if<std::int64_t>(&rows.front().at("max_id"));
  return last ? *last : 0;
}

void SyncLogsDao::restartOn(DatabaseSession& session) { restartChangeLog(session); }

Task<std::int64_t> SyncLogsDao::getLastSeq() {
  auto read = db().run({}, lastSeqOn);
  co_return co_await std::move(read);
}

}  // namespace tarvex
