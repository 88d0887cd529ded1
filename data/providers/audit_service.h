// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/async/task.h"
#include "core/providers/provider.h"
#include "data/enums/audit_action.h"
#include "data/models/user_view_model.h"

namespace tarvex {

class AuditLogsDao;

/// Writes audit entries for the signed-in user. Recording is never the
/// reason an operation fails: with nobody signed in nothing is written, and a
/// failed insert is only logged.
class AuditService {
 public:
  using SignedInUser = std::function<std::optional<UserViewModel>()>;
  /// Called only when an entry is written, so nothing opens the database
  /// while nobody is signed in.
  using LogsDao = std::function<std::shared_ptr<AuditLogsDao>()>;

  AuditService(SignedInUser signedInUser, LogsDao logs)
      : signedInUser_(std::move(signedInUser)), logs_(std::move(logs)) {}

  /// The new entry's id; none when nobody is signed in or the insert failed.
  Task<std::optional<std::string>> log(AuditAction action, std::string entityType,
                                       std::optional<std::string> details = std::nullopt,
                                       std::optional<std::string> entityId = std::nullopt,
                                       std::optional<std::string> reason = std::nullopt);

 private:
  SignedInUser signedInUser_;
  LogsDao logs_;
};

/// Over authProvider and the database's audit log.
extern const Provider<std::shared_ptr<AuditService>> auditServiceProvider;

}  // namespace tarvex
