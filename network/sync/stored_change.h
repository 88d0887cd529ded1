// SPDX-License-Identifier: MIT
#pragma once
// What a local write stored, as data: each row it created, updated or
// deleted, in its wire form, with the audit entry that goes before it. A
// write job returns these; the one journal (HandOverJournal::record) writes
// the audit entries and, on a server, the change-log rows in the write's own
// transaction, and the interceptor broadcasts them once committed, or, on a
// client, sends them as commands. A new table needs nothing but its rows.
#include <optional>
#include <string>
#include <vector>

#include "core/values/value_type.h"
#include "data/enums/audit_action.h"
#include "network/sync/operation.h"

namespace tarvex {

/// The audit entry of a stored change. With `oldValues` the details are the
/// changed fields ({"changes": …}) and no entry is written when none changed;
/// a reason that is not blank goes first, after "Motivo: ".
struct ChangeAudit {
  AuditAction action = AuditAction::create;
  std::optional<std::string> details{};
  std::optional<Json> oldValues{};
  std::optional<Json> newValues{};
  std::optional<std::string> reason{};
};

/// One row a write stored. `row` is its wire form (none for a delete);
/// `commandReason` the user's reason a client's command of a protected kind
/// carries to the server ("auditReason").
struct StoredChange {
  OperationType kind = OperationType::create;
  std::string entityType{};
  std::string entityId{};
  std::optional<Json> row{};
  std::optional<ChangeAudit> audit{};
  std::optional<std::string> commandReason{};

  /// A new operation (fresh id, now) of this change.
  Operation operation() const { return Operation::make(kind, entityType, entityId, row); }
};

using StoredChanges = std::vector<StoredChange>;

/// A created (false) or updated (true) row with its audit entry.
inline StoredChange storedRow(bool isUpdate, std::string entityType, std::string id, Json row,
                              std::optional<ChangeAudit> audit = std::nullopt) {
  return StoredChange{.kind = isUpdate ? OperationType::update : OperationType::create,
                      .entityType = std::move(entityType),
                      .entityId = std::move(id),
                      .row = std::move(row),
                      .audit = std::move(audit)};
}

/// The audit action of a plain create (false) or update (true).
inline AuditAction upsertAuditAction(bool isUpdate) { return isUpdate ? AuditAction::update : AuditAction::create; }

/// A deleted row; its audit entry names the action delete with `reason`
/// (none: no details), which a client's command carries too.
inline StoredChange storedDelete(std::string entityType, std::string id, std::optional<std::string> reason = {},
                                 std::optional<std::string> details = {}) {
  return StoredChange{.kind = OperationType::delete_,
                      .entityType = std::move(entityType),
                      .entityId = std::move(id),
                      .audit = ChangeAudit{.action = AuditAction::delete_, .details = std::move(details), .reason = reason},
                      .commandReason = reason};
}

/// Appends `more` to `changes`, in order.
inline void append(StoredChanges& changes, StoredChanges more) {
  for (StoredChange& change : more) changes.push_back(std::move(change));
}

}  // namespace tarvex
