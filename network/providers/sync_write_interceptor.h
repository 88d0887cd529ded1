// SPDX-License-Identifier: MIT
#pragma once
// The interceptor of every mode. A write's stored changes go by the mode
// read at that moment:
//   server  in the write's own transaction, each change's audit entry (which
//           itself travels first, as a create of "auditLog") and change-log
//           row (HandOverJournal); once committed, the change events to every
//           signed-in session through the held SyncServer, as a terminal's
//           command's do;
//   local   the audit entries alone, in the write's transaction;
//   client  after the commit, one command each through the session's command
//           gateway; a refused or failed command (also: not connected) is
//           raised to the caller. A client writes no audit entry: the server
//           audits every command it accepts.
// Nothing a rolled-back write did is logged, audited or broadcast.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/providers/provider_container.h"
#include "data/tables/audit_logs.h"
#include "network/sync/command.h"
#include "network/sync/committed_change.h"
#include "network/sync/sync_interceptor.h"

namespace tarvex {

class AppDatabase;

class SyncWriteInterceptor : public SyncInterceptor {
 public:
  /// Reads the mode, database, sign-in, session and server holder from
  /// `container` at each call; lives no longer than it.
  explicit SyncWriteInterceptor(ProviderContainer& container);

  /// The command of an operation: its id, type, entity and data unchanged,
  /// its timestamp. An edit or delete of a protected kind carries the user's
  /// reason under "auditReason", which the server requires.
  static Command operationToCommand(const Operation& operation, const std::optional<std::string>& auditReason);
  /// The data an "auditLog" operation carries: the entry's fields, its reason
  /// included, as the server's snapshot has them.
  static Json auditLogData(const AuditLog& entry);

 protected:
  /// In local and server mode one job: the write, then its changes recorded
  /// in its transaction (HandOverJournal), then, committed, the change events.
  /// In client mode the write, then its changes as commands.
  /// @throw HandOverFailed when recording failed: nothing was written.
  Task<void> commitChanges(AppDatabase& database, TableSet writes, std::function<StoredChanges(DatabaseSession&)> job,
                           std::optional<std::string> loggedAs) override;

 private:
  /// The change events of a committed journal, through the held SyncServer.
  void broadcastCommitted(const std::vector<CommittedChange>& changes);
  /// A client's changes as commands, in order; each carries its reason.
  Task<void> sendChanges(std::shared_ptr<const StoredChanges> changes);
  Task<void> sendToServer(Operation operation, std::optional<std::string> auditReason);

  /// The container while it lives.
  /// @throw std::runtime_error once it is gone (the application closed
  ///        while a write was still under way)
  ProviderContainer& container() const;

  ProviderContainer& container_;
  std::weak_ptr<const bool> containerLifetime_;
};

}  // namespace tarvex
