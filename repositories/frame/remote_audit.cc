// SPDX-License-Identifier: MIT
#include "repositories/frame/remote_audit.h"

#include "core/async/cancellation.h"
#include "core/utils/app_logger.h"
#include "core/utils/uuid.h"
#include "data/tables/audit_logs.h"

namespace tarvex {

// Chains two commands in one coroutine: the write is awaited outside the try, so an exception from
// it goes straight to the caller, while a refused entry or a standard exception in sending it
// leaves the write's answer as it was.
Task<CommandResult> auditedWrite(std::shared_ptr<CommandGateway> gateway, Task<CommandResult> write, AuditAction action,
                                 std::string entityType, std::optional<std::string> entityId,
                                 std::optional<std::string> details) {
  CommandResult result = co_await std::move(write);
  if (!result.success) co_return result;
  // entityType is copied, not moved, because the warnings below still name it; id and time are
  // made here, after the write was accepted.
  const AuditLog entry{.id = generateUuid(),
                       .action = action,
                       .entityType = entityType,
                       .entityId = std::move(entityId),
                       .details = std::move(details),
                       .createdAt = DateTime::now()};
  try {
    auto sending = sendHoldingGateway(std::move(gateway), Command::create(entry.toJson(), "auditLog"));
    const CommandResult logged = co_await std::move(sending);
    if (!logged.success)
      AppLogger::warning("Audit entry of a " + entityType + " write refused: " + logged.errorMessage.value_or(""));
  } catch (const OperationCancelled&) {
    // Rethrown so that a cancellation ends the caller instead of being logged as an unsent entry.
    throw;
  } catch (const std::exception& error) {
    AppLogger::warning("Audit entry of a " + entityType + " write not sent: " + std::string(error.what()));
  }
  co_return result;
}

}  // namespace tarvex
