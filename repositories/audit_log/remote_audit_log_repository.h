// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "network/client/remote_query_manager.h"
#include "repositories/audit_log/audit_log_repository.h"
#include "repositories/frame/remote_query_rows.h"

namespace tarvex {

/// The server's audit log: what the server recorded and what the clients
/// handed over; an entry a client keeps only in its own database is not in
/// it. The server applies the filter and the limit.
class RemoteAuditLogRepository final : public AuditLogRepository {
 public:
  explicit RemoteAuditLogRepository(std::shared_ptr<RemoteQueryManager> queries) : queries_(std::move(queries)) {}

  Task<std::vector<AuditLog>> getAll() override { return queryRemoteRows<AuditLog>(queries_, "watchAll:auditLog"); }

  Task<std::vector<AuditLog>> getPage(std::optional<AuditLogPageStart> after, int pageSize) override {
    Json params = Json::object();
    if (after) {
      params["afterCreatedAt"] = after->createdAt.toIso8601();
      params["afterId"] = after->id;
    }
    params["limit"] = pageSize;
    return queryRemoteRows<AuditLog>(queries_, "getPage:auditLog", std::move(params));
  }

  Stream<std::vector<AuditLog>> watchAllLogs(AuditLogSearch search) override {
    Json params = Json::object();
    putDateParam(params, "startDate", search.startDate);
    putDateParam(params, "endDate", search.endDate);
    if (search.action) params["action"] = std::string(enumName(*search.action));
    if (search.userId) params["userId"] = *search.userId;
    params["searchQuery"] = std::move(search.searchQuery);
    params["limit"] = kLimit;
    return watchRemoteRows<AuditLog>(*queries_, "watchAllLogs:auditLog", std::move(params));
  }

 private:
  std::shared_ptr<RemoteQueryManager> queries_;
};

}  // namespace tarvex
