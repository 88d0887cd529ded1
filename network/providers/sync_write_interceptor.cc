// SPDX-License-Identifier: MIT
#include "network/providers/sync_write_interceptor.h"

#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>

#include "core/async/cancellation.h"
#include "core/utils/app_logger.h"
#include "data/database/app_database.h"
#include "data/providers/auth_provider.h"
#include "network/providers/command_gateway_provider.h"
#include "network/providers/sync_server.h"
#include "network/server/commands/mutation_policy.h"
#include "network/sync/hand_over_journal.h"
#include "network/sync/sync_operation_mode.h"

namespace tarvex {
namespace {

/// Whether the data describes a consequence the server works out itself.
bool holdsDerivedEffect(const Json& data) {
  return data.contains("stockDelta") || data.contains("returnedTotal") || data.contains("returnedQuantity");
}

}  // namespace

SyncWriteInterceptor::SyncWriteInterceptor(ProviderContainer& container)
    : SyncInterceptor([&container, lifetime = container.lifetime()]() -> std::optional<UserRole> {
        if (lifetime.expired()) return std::nullopt;
        const std::optional<UserViewModel>& user = container.read(authProvider);
        if (!user) return std::nullopt;
        return user->role;
      }),
      container_(container),
      containerLifetime_(container.lifetime()) {}

ProviderContainer& SyncWriteInterceptor::container() const {
  if (containerLifetime_.expired()) throw std::runtime_error("the application has closed");
  return container_;
}

Task<void> SyncWriteInterceptor::commitChanges(AppDatabase& database, TableSet writes,
                                               std::function<StoredChanges(DatabaseSession&)> job,
                                               std::optional<std::string> loggedAs) {
  const SyncOperationMode mode = container().read(syncModeProvider);
  if (mode == SyncOperationMode::client) {
    // A command waits for its server: it goes once the write has committed.
    auto changes = std::make_shared<StoredChanges>();
    auto running = database.runInTransaction(
        std::move(writes), [changes, job = std::move(job)](DatabaseSession& session) { *changes = job(session); });
    co_await std::move(running);
    try {
      auto sending = sendChanges(std::move(changes));
      co_await std::move(sending);
    } catch (const OperationCancelled&) {
      throw;
    } catch (const std::exception& error) {
      if (!loggedAs) throw;
      AppLogger::error(*loggedAs + " hand-over failed: " + error.what());
    }
    co_return;
  }
  auto journal = std::make_shared<HandOverJournal>(mode == SyncOperationMode::server, container().read(authProvider));
  auto recorded = commitRecorded(database, std::move(writes), std::move(job),
                                 [journal](DatabaseSession& session, const StoredChanges& changes) {
                                   journal->record(session, changes);
                                 });
  co_await std::move(recorded);
  broadcastCommitted(journal->changes());
}

Task<void> SyncWriteInterceptor::sendChanges(std::shared_ptr<const StoredChanges> changes) {
  for (const StoredChange& change : *changes) {
    // A client writes no audit entry: the server audits every command it accepts.
    std::optional<std::string> reason = change.commandReason;
    if (!reason && change.audit) reason = change.audit->reason;
    auto sending = sendToServer(change.operation(), std::move(reason));
    co_await std::move(sending);
  }
}

void SyncWriteInterceptor::broadcastCommitted(const std::vector<CommittedChange>& changes) {
  if (changes.empty()) return;
  try {
    // The road of a terminal's command: one instant, each session's events in one write.
    container().read(syncServerProvider.notifier())->broadcastCommittedChanges(changes);
  } catch (const std::exception& e) {
    // Committed and logged: the clients catch up from the change log.
    AppLogger::debug(std::string("SyncInterceptor: error broadcasting change: ") + e.what());
  }
}

Task<void> SyncWriteInterceptor::sendToServer(Operation operation, std::optional<std::string> auditReason) {
  if (operation.data && holdsDerivedEffect(*operation.data)) co_return;  // the server derives it from the write
  try {
    // Without a connected session this is the stub gateway, whose failed
    // result names the missing connection: a write is never dropped unseen.
    std::shared_ptr<CommandGateway> gateway = container().read(commandGatewayProvider);
    auto sending = gateway->sendCommand(operationToCommand(operation, auditReason));
    const CommandResult result = co_await std::move(sending);
    if (!result.success) throw std::runtime_error(result.errorMessage.value_or("Sync failed"));
  } catch (const std::exception& e) {
    AppLogger::debug(std::string("SyncInterceptor: error sending command to server: ") + e.what());
    throw;
  }
}

Command SyncWriteInterceptor::operationToCommand(const Operation& operation,
                                                 const std::optional<std::string>& auditReason) {
  Command command;
  command.id = operation.id;
  switch (operation.type) {
    case OperationType::create: command.type = CommandType::create; break;
    case OperationType::update: command.type = CommandType::update; break;
    case OperationType::delete_: command.type = CommandType::delete_; break;
  }
  command.entityType = operation.entityType;
  command.entityId = operation.entityId;
  command.data = operation.data;
  command.timestamp = operation.timestamp;
  if (auditReason && operation.type != OperationType::create && MutationPolicy::requiresReason(operation.entityType)) {
    if (!command.data) command.data = Json::object();
    (*command.data)[std::string(kAuditReasonKey)] = *auditReason;
  }
  return command;
}

Json SyncWriteInterceptor::auditLogData(const AuditLog& entry) { return entry.toWire(); }

// The one interceptor of the process: it reads the mode at each write, so it
// serves every mode (in local mode only the audit entry is written).
const Provider<std::shared_ptr<SyncInterceptor>> syncInterceptorProvider(
    [](Ref& ref) -> std::shared_ptr<SyncInterceptor> {
      return std::make_shared<SyncWriteInterceptor>(ref.container());
    },
    {.name = "syncInterceptorProvider"});

}  // namespace tarvex
