// SPDX-License-Identifier: MIT
#include "network/sync/hand_over_journal.h"

#include <utility>

#include "data/daos/audit_logs_dao.h"
#include "data/daos/dao_rows.h"
#include "data/daos/sync_logs_dao.h"
#include "data/utils/optional_code.h"
#include "network/sync/audit_diff.h"

namespace tarvex {

// Walks the stored changes in order, writing an audit entry for a change that carries one and,
// when logsChanges_ is set, a change-log row. logChange is the single point that appends a row and
// keeps its copy in changes_. auditChange calls it for the audit entry too, so that entry's row
// precedes the row of the change it describes.
void HandOverJournal::record(DatabaseSession& session, const StoredChanges& changes) {
  for (const StoredChange& change : changes) {
    if (change.audit) auditChange(session, change);
    logChange(session, change.operation());
  }
}

void HandOverJournal::auditChange(DatabaseSession& session, const StoredChange& change) {
  if (!user_) return;
  const ChangeAudit& audit = *change.audit;
  std::optional<std::string> details = audit.details;
  if (audit.oldValues) {
    const AuditDifference difference = AuditDiff::compute(*audit.oldValues, audit.newValues.value_or(Json::object()));
    // An empty difference leaves no audit entry, yet record still goes on to log the change
    // itself.
    if (difference.empty()) return;
    details = AuditDiff::encode(difference);
  }
  if (const std::optional<std::string> reason = normalizeOptionalCode(audit.reason)) {
    // Reason "x" with details "d" gives "Motivo: x", a line break and "d"; without details the
    // reason stands alone.
    details = "Motivo: " + *reason + (details ? "\n" + *details : std::string());
  }
  const std::string id = AuditLogsDao::logOn(session, audit.action, change.entityType, change.entityId, details,
                                             user_->id, user_->name, user_->role, audit.reason);
  if (!logsChanges_) return;
  // On a server the entry itself travels first, as the other terminals' audit log has it.
  if (const std::optional<AuditLog> entry = selectByIdOn<AuditLog>(session, auditLogsTableInfo(), id))
    logChange(session, Operation::make(OperationType::create, "auditLog", entry->id, entry->toWire()));
}

void HandOverJournal::logChange(DatabaseSession& session, const Operation& operation) {
  if (!logsChanges_) return;
  const std::string type(nameOf(operation.type));
  std::string payload = operation.data.value_or(Json::object()).dump();
  const std::int64_t seq = SyncLogsDao::appendOn(session, type, operation.entityId, operation.entityType, type, payload);
  // The payload is moved only after appendOn has used it, so the kept text is the one logged under
  // seq.
  changes_.push_back({operation, seq, std::move(payload)});
}

}  // namespace tarvex
