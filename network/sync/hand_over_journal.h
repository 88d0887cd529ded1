// SPDX-License-Identifier: MIT
#pragma once
// The one journal of what a local write stored, run inside that write's own
// transaction on the database worker: each change's audit entry and (on a
// server) its change-log row are written into the same transaction as the
// rows they describe, so a crash or a failure leaves all of them or none.
// The changes to broadcast are kept for the main loop, which sends them once
// the transaction committed.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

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
  /// `logsChanges`: the device is a server, so every change becomes a
  /// change-log row; `user`: whom the audit entries name (none: no entry).
  HandOverJournal(bool logsChanges, std::optional<UserViewModel> user)
      : logsChanges_(logsChanges), user_(std::move(user)) {}

  /// The one road of what a write stored, in the transaction of `session`:
  /// each change's audit entry (with, on a server, its own change-log row as
  /// a create of "auditLog"), then the change's change-log row, in order. A
  /// failure raises: the write must not commit without them.
  void record(DatabaseSession& session, const StoredChanges& changes);

  /// The rows logged so far, in order, each with its text as logged.
  const std::vector<CommittedChange>& changes() const noexcept { return changes_; }

 private:
  void auditChange(DatabaseSession& session, const StoredChange& change);
  void logChange(DatabaseSession& session, const Operation& operation);

  bool logsChanges_;
  std::optional<UserViewModel> user_;
  std::vector<CommittedChange> changes_;
};

}  // namespace tarvex
