// SPDX-License-Identifier: MIT
#include "network/providers/sync_write_interceptor.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>

#include "core/l10n/app_localizations.h"
#include "core/l10n/best_effort.h"
#include "core/async/cancellation.h"
#include "core/utils/app_logger.h"
#include "core/values/format_real.h"
#include "data/daos/audit_logs_dao.h"
#include "data/daos/dao_rows.h"
#include "data/daos/sync_logs_dao.h"
#include "data/database/app_database.h"
#include "data/enums/enum_support.h"
#include "data/providers/audit_service.h"
#include "data/providers/auth_provider.h"
#include "data/providers/database_providers.h"
#include "data/sqlite/taken_code.h"
#include "data/utils/optional_code.h"
#include "data/daos/products_dao.h"
#include "network/providers/command_gateway_provider.h"
#include "network/providers/sync_hand_over_data.h"
#include "network/providers/sync_server.h"
#include "network/server/queries/entity_serializers.h"
#include "network/server/commands/mutation_policy.h"
#include "network/sync/app_setting_keys.h"
#include "network/sync/audit_diff.h"
#include "network/sync/sync_operation_mode.h"

namespace tarvex {

using hand_over::orNull;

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

Task<void> SyncWriteInterceptor::onOperation(Operation operation) {
  auto routing = route(std::move(operation), std::nullopt);
  co_await std::move(routing);
}

Task<void> SyncWriteInterceptor::route(Operation operation, std::optional<std::string> auditReason) {
  if (HandOverJournal* journal = HandOverJournal::current()) {
    journal->logChange(operation);
    co_return;
  }
  switch (container().read(syncModeProvider)) {
    case SyncOperationMode::client: {
      auto sending = sendToServer(std::move(operation), std::move(auditReason));
      co_await std::move(sending);
      break;
    }
    case SyncOperationMode::server: {
      auto logging = logAndBroadcast(std::move(operation));
      co_await std::move(logging);
      break;
    }
    case SyncOperationMode::local:
      break;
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

Task<void> SyncWriteInterceptor::logAndBroadcast(Operation operation) {
  try {
    const std::string type(nameOf(operation.type));
    const Json data = operation.data.value_or(Json::object());
    std::shared_ptr<AppDatabase> database = container().read(databaseProvider);
    auto appending = database->syncLogsDao().append(type, operation.entityId, operation.entityType, type, data.dump());
    const std::int64_t seq = co_await std::move(appending);
    container().read(syncServerProvider.notifier())
        ->broadcastChange(type, data, operation.entityId, operation.entityType, seq);
  } catch (const std::exception&) {
    logBestEffortFailure("SyncInterceptor: error logging/broadcasting change");
  }
}

bool SyncWriteInterceptor::auditDetails(AuditNote& note, std::optional<std::string>& details) {
  details = std::move(note.details);
  if (note.oldValues) {
    const AuditDifference difference = AuditDiff::compute(*note.oldValues, note.newValues.value_or(Json::object()));
    if (difference.empty()) return false;
    details = AuditDiff::encode(difference);
  }
  if (const std::optional<std::string> reason = normalizeOptionalCode(note.reason)) {
    details = "Motivo: " + *reason + (details ? "\n" + *details : std::string());
  }
  return true;
}

Task<std::optional<std::string>> SyncWriteInterceptor::logAudit(AuditAction action,
                                                                std::optional<std::string> entityId,
                                                                std::string entityType, AuditNote note) {
  if (HandOverJournal* journal = HandOverJournal::current()) {
    co_return journal->auditChange(entityType, entityId,
                                   ChangeAudit{.action = action,
                                               .details = std::move(note.details),
                                               .oldValues = std::move(note.oldValues),
                                               .newValues = std::move(note.newValues),
                                               .reason = std::move(note.reason)});
  }
  try {
    // A client's writes reach the server as commands, and the server audits
    // each one it accepts: the terminal records and sends nothing itself.
    const SyncOperationMode mode = container().read(syncModeProvider);
    if (mode == SyncOperationMode::client) co_return std::nullopt;
    std::optional<std::string> details;
    if (!auditDetails(note, details)) co_return std::nullopt;
    std::shared_ptr<AuditService> audit = container().read(auditServiceProvider);
    auto logging = audit->log(action, entityType, std::move(details), entityId, note.reason);
    const std::optional<std::string> id = co_await std::move(logging);
    if (!id || mode == SyncOperationMode::local) co_return id;

    try {
      std::shared_ptr<AppDatabase> database = container().read(databaseProvider);
      auto reading = database->auditLogsDao().getById(*id);
      const std::optional<AuditLog> entry = co_await std::move(reading);
      if (entry) {
        auto carrying = route(Operation::make(OperationType::create, "auditLog", entry->id, auditLogData(*entry)),
                              std::nullopt);
        co_await std::move(carrying);
      }
    } catch (const std::exception&) {
      logBestEffortFailure("SyncInterceptor: failed to propagate audit log");
    }
    co_return id;
  } catch (const std::exception&) {
    logBestEffortFailure("SyncInterceptor: _logAudit failed");
  }
  co_return std::nullopt;
}

Task<void> SyncWriteInterceptor::commitJob(AppDatabase& database, TableSet writes,
                                           std::function<void(DatabaseSession&)> write,
                                           std::function<Task<void>()> handOver) {
  const SyncOperationMode mode = container().read(syncModeProvider);
  if (mode == SyncOperationMode::client) {
    // A command waits for its server: it goes once the write has committed.
    auto plain = commitThenHandOver(database, std::move(writes), std::move(write), std::move(handOver));
    co_await std::move(plain);
    co_return;
  }
  auto journal = std::make_shared<HandOverJournal>(mode == SyncOperationMode::server, container().read(authProvider));
  auto inside = commitInside(database, std::move(writes), std::move(write), std::move(handOver), journal);
  co_await std::move(inside);
  broadcastCommitted(journal->changes());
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

Task<void> SyncWriteInterceptor::handOver(AuditAction action, Operation operation, AuditNote note) {
  const std::optional<std::string> reason = note.reason;
  auto auditing = logAudit(action, operation.entityId, operation.entityType, std::move(note));
  co_await std::move(auditing);
  auto routing = route(std::move(operation), reason);
  co_await std::move(routing);
}

Task<void> SyncWriteInterceptor::handOverDelete(std::string entityType, std::string id) {
  return handOver(AuditAction::delete_, Operation::make(OperationType::delete_, std::move(entityType), std::move(id)),
                  AuditNote{});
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

std::shared_ptr<AppDatabase> SyncWriteInterceptor::database() const { return container().read(databaseProvider); }

// ---- Stock -------------------------------------------------------------------------

Operation SyncWriteInterceptor::stockDeltaOperation(StockEntityType type, const std::string& id, double delta) {
  return Operation::make(OperationType::update, type == StockEntityType::product ? "product" : "ingredient", id,
                         Json{{"id", id}, {"stockDelta", delta}});
}

Task<void> SyncWriteInterceptor::routeRecipeDeltas(std::string productId, double factor) {
  std::vector<ProductIngredient> recipe;
  if (HandOverJournal* journal = HandOverJournal::current()) {
    recipe = ProductsDao::getIngredientsForProductOn(journal->session(), productId);
  } else {
    auto reading = database()->productsDao().getIngredientsForProduct(productId);
    recipe = co_await std::move(reading);
  }
  for (const ProductIngredient& line : recipe) {
    const double delta = line.quantity * factor;
    if (delta == 0) continue;
    auto routing = route(stockDeltaOperation(StockEntityType::ingredient, line.ingredientId, delta), std::nullopt);
    co_await std::move(routing);
  }
}

Task<void> SyncWriteInterceptor::syncProductStockDelta(std::string productId, double delta) {
  auto routing = route(stockDeltaOperation(StockEntityType::product, productId, delta), std::nullopt);
  co_await std::move(routing);
}

Task<void> SyncWriteInterceptor::syncIngredientStockDelta(std::string ingredientId, double delta) {
  auto routing = route(stockDeltaOperation(StockEntityType::ingredient, ingredientId, delta), std::nullopt);
  co_await std::move(routing);
}

// The one interceptor of the process: it reads the mode at each write, so it
// serves every mode (in local mode only the audit entry is written).
const Provider<std::shared_ptr<SyncInterceptor>> syncInterceptorProvider(
    [](Ref& ref) -> std::shared_ptr<SyncInterceptor> {
      return std::make_shared<SyncWriteInterceptor>(ref.container());
    },
    {.name = "syncInterceptorProvider"});

}  // namespace tarvex
