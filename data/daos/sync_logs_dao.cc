// SPDX-License-Identifier: MIT
#include "data/daos/sync_logs_dao.h"

#include <array>
#include <bit>
#include <utility>

#include "data/daos/dao_rows.h"
#include "data/daos/steps/change_log_restart.h"
#include "data/session/database_session.h"
#include "data/types/date_time.h"

namespace tarvex {

namespace {

// The most entries one INSERT of appendAllOn writes. The counts it runs are
// powers of two up to this, so a handful of statements stay in the cache.
constexpr std::size_t kEntriesPerInsert = 32;

// The INSERT of `count` entries. What they share is bound once: ?1 the
// command type, ?2 the connection, ?3 the time of logging; then four
// parameters per entry. The time is bound rather than left to the column's
// default, which SQLite would work out again for every row.
constexpr int kSharedParameters = 3;
constexpr int kParametersPerEntry = 4;

const std::string& appendSql(std::size_t count) {
  static const std::array<std::string, 6> texts = [] {
    std::array<std::string, 6> made;
    for (std::size_t power = 0; power < made.size(); ++power) {
      std::string& text = made[power];
      text = "INSERT INTO \"sync_logs\" (\"command_type\", \"op_type\", \"entity_type\", \"entity_id\", "
             "\"payload\", \"user_id\", \"connection_id\", \"created_at\") VALUES ";
      for (std::size_t i = 0; i < (std::size_t{1} << power); ++i) {
        const std::size_t first = kSharedParameters + 1 + i * kParametersPerEntry;
        if (i > 0) text += ", ";
        text += "(?1, ?" + std::to_string(first) + ", ?" + std::to_string(first + 1) + ", ?" +
                std::to_string(first + 2) + ", ?" + std::to_string(first + 3) + ", NULL, ?2, ?3)";
      }
    }
    return made;
  }();
  return texts[static_cast<std::size_t>(std::countr_zero(count))];
}

}  // namespace

std::int64_t SyncLogsDao::appendOn(DatabaseSession& session, const std::string& commandType,
                                   const std::optional<std::string>& entityId, const std::string& entityType,
                                   const std::string& opType, const std::string& payload,
                                   const std::optional<std::string>& connectionId) {
  const JobEntry entry{entityId, entityType, opType, payload};
  return appendAllOn(session, commandType, std::span<const JobEntry>(&entry, 1), connectionId);
}

std::int64_t SyncLogsDao::appendAllOn(DatabaseSession& session, const std::string& commandType,
                                      std::span<const JobEntry> entries,
                                      const std::optional<std::string>& connectionId) {
  if (entries.empty()) return 0;
  // Every column the entries give is text the server made, bound where it
  // is (the entries outlive the insert): no value set per entry is built, and
  // no payload copied, only to be bound.
  const auto bindOptionalText = [](sqlite::Statement& statement, int index, const std::optional<std::string>& text) {
    if (text) statement.bindTextInPlace(index, *text);
    else statement.bind(index, nullptr);
  };
  const std::int64_t loggedAt = session.stamps().now().secondsSinceEpoch();
  std::int64_t last = 0;
  for (std::size_t done = 0; done < entries.size();) {
    std::size_t count = kEntriesPerInsert;
    while (count > entries.size() - done) count /= 2;
    sqlite::Statement& statement = session.prepare(appendSql(count));
    const sqlite::UnbindOnExit unbind(statement);
    statement.bindTextInPlace(1, commandType);
    bindOptionalText(statement, 2, connectionId);
    statement.bind(3, loggedAt);
    int index = kSharedParameters + 1;
    for (const JobEntry& entry : entries.subspan(done, count)) {
      statement.bindTextInPlace(index++, entry.opType);
      statement.bindTextInPlace(index++, entry.entityType);
      bindOptionalText(statement, index++, entry.entityId);
      statement.bindTextInPlace(index++, entry.payload);
    }
    statement.run();
    last = session.connection().lastInsertRowid();
    done += count;
  }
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
