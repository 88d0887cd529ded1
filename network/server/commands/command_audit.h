// SPDX-License-Identifier: MIT
#pragma once
// The audit entry the server writes for each command it accepts, inside the
// command's own transaction and naming the command's principal: every write
// of a terminal is recorded once, by the server, and a refused or
// rolled-back one never. Terminals send no entries of their own.
#include <optional>
#include <string>
#include <vector>

#include "core/values/value_type.h"
#include "data/tables/audit_logs.h"
#include "network/server/commands/command_authorization.h"
#include "network/sync/actor_principal.h"
#include "network/sync/command.h"
#include "network/sync/operation.h"

namespace tarvex {

class DatabaseSession;

/// What the entry records of one executed command.
struct CommandAuditInput {
  const Command& command;
  std::optional<PlainAction> action;  // none for a custom action
  const std::optional<Json>& data;    // as executed
  std::optional<std::string> entityId;
  const std::vector<Operation>& changes;  // the rows it changed
};

/// Worker-side, in the command's transaction. The stored entry, or none when
/// the command records nothing: it changed no row, it is the audit log's own
/// command, or its routine wrote its entry itself (a sale edit).
std::optional<AuditLog> auditCommand(DatabaseSession& session, const CommandAuditInput& input,
                                     const ActorPrincipal& principal);

}  // namespace tarvex
