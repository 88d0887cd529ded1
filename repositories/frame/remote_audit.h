// SPDX-License-Identifier: MIT
#pragma once
// The audit entry of a write a client terminal made on its server. The
// server runs a plain command without auditing it, so the terminal sends the
// entry itself, as a create of "auditLog", once the write was accepted: a
// refused write leaves no entry. The server names the signed-in user.
#include <memory>
#include <optional>
#include <string>

#include "core/async/task.h"
#include "data/enums/audit_action.h"
#include "network/providers/command_gateway.h"

namespace tarvex {

/// Awaits `write`; when it succeeded, sends its audit entry through
/// `gateway` before answering with the write's result. A failed entry is
/// logged (the write stays); a caller that stops waiting before the write's
/// answer leaves the write without its entry.
Task<CommandResult> auditedWrite(std::shared_ptr<CommandGateway> gateway, Task<CommandResult> write, AuditAction action,
                                 std::string entityType, std::optional<std::string> entityId,
                                 std::optional<std::string> details);

}  // namespace tarvex
