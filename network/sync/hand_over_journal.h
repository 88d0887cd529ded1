// SPDX-License-Identifier: MIT
#pragma once
// The hand-overs of one local write, run inside that write's own transaction
// on the database worker: the audit entries and (on a server) the change-log
// rows are written into the same transaction as the rows they describe, so a
// crash or a failure leaves all of them or none. The changes to broadcast are
// kept for the main loop, which sends them once the transaction committed.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "data/enums/audit_action.h"
#include "data/models/user_view_model.h"
#include "network/sync/committed_change.h"
#include "network/sync/operation.h"
#include "network/sync/stored_change.h"

namespace tarvex {

class DatabaseSession;

/// A hand-over that failed inside its write's transaction: the write was
/// rolled back with it. `what()` is the hand-over's own error.
class HandOverFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class HandOverJournal {
 public:
  /// `logsChanges`: the device is a server, so every operation becomes a
  /// change-log row; `user`: whom the audit entries name (none: no entry).
  HandOverJournal(bool logsChanges, std::optional<UserViewModel> user)
      : logsChanges_(logsChanges), user_(std::move(user)) {}

  /// The journal of the job running on this thread, or null outside one.
  static HandOverJournal* current() noexcept;

  bool logsChanges() const noexcept { return logsChanges_; }
  /// The session of the open transaction. @throw std::logic_error when not open.
  DatabaseSession& session() const;

  /// Writes the audit entry for the journal's user; its id, none with nobody
  /// signed in. A failed insert raises: the write must not commit without it.
  std::optional<std::string> audit(AuditAction action, const std::string& entityType,
                                   const std::optional<std::string>& entityId,
                                   const std::optional<std::string>& details, const std::optional<std::string>& reason);
  /// The change-log row of `operation` (on a server; nothing elsewhere).
  void logChange(const Operation& operation);

  /// The audit entry of a change (ChangeAudit says when there is none) and,
  /// on a server, its change-log row as a create of "auditLog"; its id.
  std::optional<std::string> auditChange(const std::string& entityType, const std::optional<std::string>& entityId,
                                         const ChangeAudit& audit);
  /// The one road of what a write stored: each change's audit entry, then
  /// its change-log row, in order. A failure raises: the write goes with it.
  void record(DatabaseSession& session, const StoredChanges& changes);

  /// The rows logged so far, in order, each with its text as logged.
  const std::vector<CommittedChange>& changes() const noexcept { return changes_; }

  /// Runs `handOver` at once on this thread inside the transaction of
  /// `session`, with this journal current. The hand-over must not wait for
  /// anything (its reads go through session()); one that does is a fault of
  /// the program and ends the process. Its error is raised again.
  void runInside(DatabaseSession& session, Task<void> handOver);

 private:
  bool logsChanges_;
  std::optional<UserViewModel> user_;
  DatabaseSession* session_ = nullptr;
  std::vector<CommittedChange> changes_;
};

}  // namespace tarvex
