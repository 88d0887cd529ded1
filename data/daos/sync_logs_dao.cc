// SPDX-License-Identifier: MIT
#include "data/daos/sync_logs_dao.h"

#include <utility>

#include "data/daos/dao_rows.h"

namespace tarvex {

Task<std::int64_t> SyncLogsDao::append(std::string commandType, std::optional<std::string> entityId,
                                       std::string entityType, std::string opType, std::string payload,
                                       std::optional<std::string> connectionId) {
  auto insert = db().syncLogs().insert(SyncLogsCompanion{.commandType = std::move(commandType),
                                                         .opType = std::move(opType),
                                                         .entityType = std::move(entityType),
                                                         .entityId = std::move(entityId),
                                                         .payload = std::move(payload),
                                                         .userId = std::optional<std::string>(),
                                                         .connectionId = std::move(connectionId)});
  co_return co_await std::move(insert);
}

Task<std::vector<SyncLog>> SyncLogsDao::getEntriesSince(std::int64_t sequence) {
  auto read = db().syncLogs().selectWhere("id > ?", {sequence}, "id ASC", kPageSize);
  const auto rows = co_await std::move(read);
  co_return rowsAs<SyncLog>(rows);
}

Task<std::int64_t> SyncLogsDao::getLastSeq() {
  auto read = db().customSelect("SELECT MAX(id) AS max_id FROM sync_logs");
  const auto rows = co_await std::move(read);
  if (rows.empty()) co_return 0;
  const auto* last = std::get_if<std::int64_t>(&rows.front().at("max_id"));
  co_return last ? *last : 0;
}

}  // namespace tarvex
