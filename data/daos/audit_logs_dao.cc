// SPDX-License-Identifier: MIT
#include "data/daos/audit_logs_dao.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <utility>

#include "data/daos/dao_rows.h"
#include "data/daos/steps/sql_conditions.h"
#include "data/database/query_watcher.h"
#include "data/enums/enum_support.h"
#include "data/session/database_session.h"
#include "data/sqlite/statement.h"
#include "data/tables/table_writes.h"

namespace tarvex {
namespace {

void leaveOutAuditEntityTypes(SqlConditions& conditions, const std::vector<std::string>& entityTypes) {
  if (entityTypes.empty()) return;
  std::string marks;
  std::vector<sqlite::SqlValue> values;
  for (const std::string& type : entityTypes) {
    marks += marks.empty() ? "?" : ", ?";
    values.emplace_back(type);
  }
  conditions.add("entity_type NOT IN (" + marks + ")", std::move(values));
}

BoundStatement logQuery(const AuditLogFilter& filter) {
  SqlConditions conditions = createdAtRange(filter.startDate, filter.endDate);
  leaveOutAuditEntityTypes(conditions, filter.leftOutEntityTypes);
  if (filter.action) conditions.add("action = ?", {std::string(enumName(*filter.action))});
  if (filter.userId) conditions.add("user_id = ?", {*filter.userId});
  if (isGivenText(filter.searchQuery)) {
    const std::string pattern = containsPattern(*filter.searchQuery);
    conditions.add("(entity_type LIKE ? ESCAPE '\\' OR details LIKE ? ESCAPE '\\')", {pattern, pattern});
  }
  conditions.args.emplace_back(static_cast<std::int64_t>(filter.limit));
  return std::move(conditions).bound("SELECT * FROM audit_logs", " ORDER BY created_at DESC LIMIT ?");
}

}  // namespace

namespace {

AuditLogsCompanion newEntry(AuditAction action, std::string entityType, std::optional<std::string> entityId,
                            std::optional<std::string> details, std::optional<std::string> userId,
                            std::optional<std::string> userName, std::optional<UserRole> userRole,
                            std::optional<std::string> reason, std::string id, DateTime createdAt) {
  return AuditLogsCompanion::insert(action, std::move(entityType),
                                    {.id = std::move(id),
                                     .entityId = std::move(entityId),
                                     .details = std::move(details),
                                     .reason = std::move(reason),
                                     .userId = std::move(userId),
                                     .userName = std::move(userName),
                                     .userRole = userRole,
                                     .createdAt = createdAt});
}

}  // namespace

Task<std::string> AuditLogsDao::log(AuditAction action, std::string entityType, std::optional<std::string> entityId,
                                    std::optional<std::string> details, std::optional<std::string> userId,
                                    std::optional<std::string> userName, std::optional<UserRole> userRole,
                                    std::optional<std::string> reason) {
  std::string id = db().stamps().newId();
  auto insert = db().auditLogs().insert(newEntry(action, std::move(entityType), std::move(entityId),
                                                 std::move(details), std::move(userId), std::move(userName), userRole,
                                                 std::move(reason), id, db().stamps().now()));
  co_await std::move(insert);
  co_return id;
}

std::string AuditLogsDao::logOn(DatabaseSession& session, AuditAction action, const std::string& entityType,
                                const std::optional<std::string>& entityId, const std::optional<std::string>& details,
                                const std::optional<std::string>& userId, const std::optional<std::string>& userName,
                                std::optional<UserRole> userRole, const std::optional<std::string>& reason) {
  std::string id = session.stamps().newId();
  const AuditLogsCompanion values = newEntry(action, entityType, entityId, details, userId, userName, userRole,
                                             reason, id, session.stamps().now());
  ColumnValues columns = values.toColumns();
  checkIntegrity(auditLogsTableInfo(), columns, /*inserting=*/true, [&] { return values.toString(); });
  addClientDefaults(auditLogsTableInfo(), columns, session.stamps());
  insertRow(session, auditLogsTableInfo(), columns);
  session.noteWrites({"audit_logs"});
  return id;
}

Task<std::optional<AuditLog>> AuditLogsDao::getById(std::string id) {
  auto read = selectById(db().auditLogs(), std::move(id));
  co_return co_await std::move(read);
}

std::vector<AuditLog> AuditLogsDao::getLogsOn(DatabaseSession& session, const AuditLogFilter& filter) {
  const BoundStatement query = logQuery(filter);
  return rowsAs<AuditLog>(session.select(query.sql, query.args));
}

Task<std::vector<AuditLog>> AuditLogsDao::getAllLogs(int limit) {
  auto read = db().run({}, [limit](DatabaseSession& session) { return getLogsOn(session, {.limit = limit}); });
  co_return co_await std::move(read);
}

Task<std::vector<AuditLog>> AuditLogsDao::getLogsByUser(std::string userId, int limit) {
  auto read = db().run({}, [filter = AuditLogFilter{.userId = std::move(userId), .limit = limit}](
                               DatabaseSession& session) { return getLogsOn(session, filter); });
  co_return co_await std::move(read);
}

Stream<std::vector<AuditLog>> AuditLogsDao::watchAllLogs(AuditLogFilter filter) {
  return watchQuery<std::vector<AuditLog>>(
      db(), {"audit_logs"}, [filter = std::move(filter)](DatabaseSession& session) { return getLogsOn(session, filter); });
}

std::vector<AuditLog> AuditLogsDao::getLogsPageOn(DatabaseSession& session,
                                                  const std::optional<AuditLogPageStart>& after, int pageSize,
                                                  const std::vector<std::string>& leftOutEntityTypes) {
  if (pageSize < 1) return {};
  SqlConditions conditions;
  leaveOutAuditEntityTypes(conditions, leftOutEntityTypes);
  if (after) {
    const std::int64_t seconds = after->createdAt.secondsSinceEpoch();
    conditions.add("(created_at < ? OR (created_at = ? AND id < ?))", {seconds, seconds, after->id});
  }
  conditions.args.emplace_back(static_cast<std::int64_t>(pageSize));
  const BoundStatement query =
      std::move(conditions).bound("SELECT * FROM audit_logs", " ORDER BY created_at DESC, id DESC LIMIT ?");
  return rowsAs<AuditLog>(session.select(query.sql, query.args));
}

Task<std::vector<AuditLog>> AuditLogsDao::getLogsPage(std::optional<AuditLogPageStart> after, int pageSize) {
  auto read = db().run({}, [after = std::move(after), pageSize](DatabaseSession& session) {
    return getLogsPageOn(session, after, pageSize);
  });
  co_return co_await std::move(read);
}

void AuditLogsDao::forEachNewestPageOn(DatabaseSession& session, int limit, int pageSize,
                                       const std::function<void(const std::vector<AuditLog>&)>& onPage) {
  if (pageSize < 1) throw std::invalid_argument("An audit page holds at least one entry");
  if (limit < 1) return;
  // One statement stepped a page at a time: the table has no index on
  // created_at, so a keyset page would scan and sort the whole log again for
  // each page. The statement is its own (not the session's cached one), so
  // nothing that onPage does can reset it halfway.
  sqlite::Statement statement(session.connection(),
                              "SELECT * FROM audit_logs ORDER BY created_at DESC, id DESC LIMIT ?");
  statement.bind(1, std::int64_t{limit});
  std::vector<sqlite::QueryRow> rows;
  rows.reserve(static_cast<std::size_t>(std::min(limit, pageSize)));
  const auto handOver = [&] {
    const std::vector<AuditLog> page = rowsAs<AuditLog>(rows);
    rows.clear();
    onPage(page);
  };
  std::shared_ptr<const sqlite::ResultColumns> columns;
  while (statement.step()) {
    if (!columns) columns = statement.columns();
    std::vector<sqlite::SqlValue> values;
    values.reserve(columns->names.size());
    for (std::size_t i = 0; i < columns->names.size(); ++i) values.push_back(statement.columnValue(static_cast<int>(i)));
    rows.emplace_back(columns, std::move(values));
    if (static_cast<int>(rows.size()) == pageSize) handOver();
  }
  if (!rows.empty()) handOver();
}

int AuditLogsDao::deleteOldLogsOn(DatabaseSession& session, DateTime cutoff) {
  const sqlite::SqlValue args[] = {cutoff.secondsSinceEpoch()};
  const int removed = deleteRows(session, auditLogsTableInfo(), "created_at < ?", args);
  session.noteWrites({"audit_logs"});
  return removed;
}

std::vector<std::string> AuditLogsDao::idsCreatedBeforeOn(DatabaseSession& session, DateTime cutoff) {
  const sqlite::SqlValue args[] = {cutoff.secondsSinceEpoch()};
  std::vector<std::string> ids;
  for (const auto& row : session.select("SELECT id FROM audit_logs WHERE created_at < ?", args)) {
    ids.push_back(std::get<std::string>(row.at("id")));
  }
  return ids;
}

Task<int> AuditLogsDao::deleteOldLogs(DateTime cutoff) {
  auto remove = db().auditLogs().deleteWhere("created_at < ?", {cutoff.secondsSinceEpoch()});
  co_return co_await std::move(remove);
}

}  // namespace tarvex
