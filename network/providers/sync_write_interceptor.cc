// SPDX-License-Identifier: MIT
#include "network/providers/sync_write_interceptor.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>

#include "core/l10n/app_localizations.h"
#include "core/utils/app_logger.h"
#include "core/values/format_real.h"
#include "data/daos/audit_logs_dao.h"
#include "data/daos/sync_logs_dao.h"
#include "data/database/app_database.h"
#include "data/enums/enum_support.h"
#include "data/providers/audit_service.h"
#include "data/providers/auth_provider.h"
#include "data/providers/database_providers.h"
#include "data/utils/optional_code.h"
#include "network/providers/command_gateway_provider.h"
#include "network/providers/sync_server.h"
#include "network/server/mutation_policy.h"
#include "network/sync/audit_diff.h"
#include "network/sync/sync_operation_mode.h"

namespace tarvex {

namespace {

constexpr std::size_t kMaxLoggedSettingLength = 200;
constexpr const char* kHiddenValue = "********";

template <typename T>
Json orNull(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

Json dateOrNull(const std::optional<DateTime>& value) { return value ? Json(value->toIso8601()) : Json(nullptr); }

/// Whether the data describes a consequence the server works out itself.
bool holdsDerivedEffect(const Json& data) {
  return data.contains("stockDelta") || data.contains("returnedTotal") || data.contains("returnedQuantity");
}

/// The byte offset of each character (UTF-8 sequence start) of `text`.
std::vector<std::size_t> characterStarts(const std::string& text) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
  }
  return starts;
}

std::string shortened(const std::string& value) {
  const std::vector<std::size_t> starts = characterStarts(value);
  if (starts.size() <= kMaxLoggedSettingLength) return value;
  return value.substr(0, starts[kMaxLoggedSettingLength]) + "... (" + std::to_string(starts.size()) + " chars)";
}

Operation upsertOperation(bool isUpdate, std::string entityType, std::string id, Json data) {
  return Operation::make(isUpdate ? OperationType::update : OperationType::create, std::move(entityType),
                         std::move(id), std::move(data));
}

}  // namespace

SyncWriteInterceptor::SyncWriteInterceptor(ProviderContainer& container)
    : SyncInterceptor([&container]() -> std::optional<UserRole> {
        const std::optional<UserViewModel>& user = container.read(authProvider);
        if (!user) return std::nullopt;
        return user->role;
      }),
      container_(container) {}

Task<void> SyncWriteInterceptor::onOperation(Operation operation) {
  auto routing = route(std::move(operation), std::nullopt);
  co_await std::move(routing);
}

Task<void> SyncWriteInterceptor::route(Operation operation, std::optional<std::string> auditReason) {
  switch (container_.read(syncModeProvider)) {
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
    std::shared_ptr<CommandGateway> gateway = container_.read(commandGatewayProvider);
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
    std::shared_ptr<AppDatabase> database = container_.read(databaseProvider);
    auto appending = database->syncLogsDao().append(type, operation.entityId, operation.entityType, type, data.dump());
    const std::int64_t seq = co_await std::move(appending);
    container_.read(syncServerProvider.notifier())
        ->broadcastChange(type, data, operation.entityId, operation.entityType, seq);
  } catch (const std::exception& e) {
    AppLogger::debug(std::string("SyncInterceptor: error logging/broadcasting change: ") + e.what());
  }
}

Task<std::optional<std::string>> SyncWriteInterceptor::logAudit(AuditAction action,
                                                                std::optional<std::string> entityId,
                                                                std::string entityType, AuditNote note) {
  try {
    std::optional<std::string> details = std::move(note.details);
    if (note.oldValues) {
      const AuditDifference difference =
          AuditDiff::compute(*note.oldValues, note.newValues.value_or(Json::object()));
      if (difference.empty()) co_return std::nullopt;
      details = AuditDiff::encode(difference);
    }
    if (const std::optional<std::string> reason = normalizeOptionalCode(note.reason)) {
      details = "Motivo: " + *reason + (details ? "\n" + *details : std::string());
    }
    std::shared_ptr<AuditService> audit = container_.read(auditServiceProvider);
    auto logging = audit->log(action, entityType, std::move(details), entityId, note.reason);
    const std::optional<std::string> id = co_await std::move(logging);
    if (!id || container_.read(syncModeProvider) == SyncOperationMode::local) co_return id;

    try {
      std::shared_ptr<AppDatabase> database = container_.read(databaseProvider);
      auto reading = database->auditLogsDao().getById(*id);
      const std::optional<AuditLog> entry = co_await std::move(reading);
      if (entry) {
        auto carrying = route(Operation::make(OperationType::create, "auditLog", entry->id, auditLogData(*entry)),
                              std::nullopt);
        co_await std::move(carrying);
      }
    } catch (const std::exception& e) {
      AppLogger::debug(std::string("SyncInterceptor: failed to propagate audit log: ") + e.what());
    }
    co_return id;
  } catch (const std::exception& e) {
    AppLogger::debug(std::string("SyncInterceptor: _logAudit failed: ") + e.what());
  }
  co_return std::nullopt;
}

Task<void> SyncWriteInterceptor::handOver(AuditAction action, Operation operation, AuditNote note) {
  const std::optional<std::string> reason = note.reason;
  auto auditing = logAudit(action, operation.entityId, operation.entityType, std::move(note));
  co_await std::move(auditing);
  auto routing = route(std::move(operation), reason);
  co_await std::move(routing);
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

std::string SyncWriteInterceptor::redactSettingValue(const std::string& key, const std::string& value) {
  if (key == "businessLogo") {
    const auto l10n = currentL10n();
    return std::string(value.empty() ? l10n->sSinLogo() : l10n->sLogoActualizado());
  }
  if (key == "hotspotConfig") {
    Json config = Json::parse(value, nullptr, /*allow_exceptions=*/false);
    if (!config.is_object()) return kHiddenValue;
    if (config.contains("password")) config["password"] = kHiddenValue;
    return shortened(config.dump());
  }
  return shortened(value);
}

Json SyncWriteInterceptor::auditLogData(const AuditLog& entry) {
  return Json{{"id", entry.id},
              {"action", std::string(enumName(entry.action))},
              {"entityType", entry.entityType},
              {"entityId", orNull(entry.entityId)},
              {"details", orNull(entry.details)},
              {"userId", orNull(entry.userId)},
              {"userName", orNull(entry.userName)},
              {"userRole", entry.userRole ? Json(std::string(enumName(*entry.userRole))) : Json(nullptr)},
              {"createdAt", entry.createdAt.toIso8601()}};
}

// ---- Catalog -------------------------------------------------------------------

Task<void> SyncWriteInterceptor::syncProductStockDelta(std::string productId, double delta) {
  auto routing = route(Operation::make(OperationType::update, "product", productId,
                                       Json{{"id", productId}, {"stockDelta", delta}}),
                       std::nullopt);
  co_await std::move(routing);
}

Task<void> SyncWriteInterceptor::syncIngredientStockDelta(std::string ingredientId, double delta) {
  auto routing = route(Operation::make(OperationType::update, "ingredient", ingredientId,
                                       Json{{"id", ingredientId}, {"stockDelta", delta}}),
                       std::nullopt);
  co_await std::move(routing);
}

// ---- Purchasing and stock --------------------------------------------------------

Task<void> SyncWriteInterceptor::syncSupplier(Supplier supplier, bool isUpdate) {
  Json data{{"id", supplier.id},           {"name", supplier.name},       {"contact", orNull(supplier.contact)},
            {"phone", orNull(supplier.phone)}, {"email", orNull(supplier.email)}, {"address", orNull(supplier.address)},
            {"notes", orNull(supplier.notes)}};
  auto handing = handOver(isUpdate ? AuditAction::update : AuditAction::create,
                          upsertOperation(isUpdate, "supplier", supplier.id, std::move(data)),
                          AuditNote{.details = supplier.name});
  co_await std::move(handing);
}

Task<void> SyncWriteInterceptor::syncSupplierDelete(std::string id) {
  auto handing = handOver(AuditAction::delete_, Operation::make(OperationType::delete_, "supplier", id), AuditNote{});
  co_await std::move(handing);
}

// ---- Business configuration --------------------------------------------------------

Task<void> SyncWriteInterceptor::syncCurrency(Currency currency, bool isUpdate) {
  Json data{{"id", currency.id},
            {"code", currency.code},
            {"name", currency.name},
            {"exchangeRate", currency.exchangeRate},
            {"symbol", currency.symbol},
            {"isBase", currency.isBase}};
  auto handing = handOver(isUpdate ? AuditAction::update : AuditAction::create,
                          upsertOperation(isUpdate, "currency", currency.id, std::move(data)),
                          AuditNote{.details = currency.code + " - " + currency.name});
  co_await std::move(handing);
}

Task<void> SyncWriteInterceptor::syncCurrencyDelete(std::string id) {
  auto handing = handOver(AuditAction::delete_, Operation::make(OperationType::delete_, "currency", id), AuditNote{});
  co_await std::move(handing);
}

Task<void> SyncWriteInterceptor::syncTax(Tax tax, bool isUpdate) {
  Json data{{"id", tax.id},
            {"name", tax.name},
            {"rate", tax.rate},
            {"isActive", tax.isActive},
            {"startDate", dateOrNull(tax.startDate)},
            {"endDate", dateOrNull(tax.endDate)},
            {"note", orNull(tax.note)},
            {"iconCode", orNull(tax.iconCode)},
            {"colorValue", orNull(tax.colorValue)}};
  auto handing = handOver(isUpdate ? AuditAction::update : AuditAction::create,
                          upsertOperation(isUpdate, "tax", tax.id, std::move(data)),
                          AuditNote{.details = tax.name + " - " + formatReal(tax.rate) + "%"});
  co_await std::move(handing);
}

Task<void> SyncWriteInterceptor::syncTaxDelete(std::string id) {
  auto handing = handOver(AuditAction::delete_, Operation::make(OperationType::delete_, "tax", id), AuditNote{});
  co_await std::move(handing);
}

Task<void> SyncWriteInterceptor::syncCustomer(Customer customer, bool isUpdate) {
  Json data{{"id", customer.id},
            {"name", customer.name},
            {"phone", orNull(customer.phone)},
            {"email", orNull(customer.email)},
            {"address", orNull(customer.address)},
            {"notes", orNull(customer.notes)},
            {"defaultDiscountType", orNull(customer.defaultDiscountType)},
            {"defaultDiscountValue", customer.defaultDiscountValue}};
  auto handing = handOver(isUpdate ? AuditAction::update : AuditAction::create,
                          upsertOperation(isUpdate, "customer", customer.id, std::move(data)),
                          AuditNote{.details = customer.name});
  co_await std::move(handing);
}

Task<void> SyncWriteInterceptor::syncCustomerDelete(std::string id) {
  auto handing = handOver(AuditAction::delete_, Operation::make(OperationType::delete_, "customer", id), AuditNote{});
  co_await std::move(handing);
}

Task<void> SyncWriteInterceptor::syncAppSetting(std::string key, std::string value) {
  Operation operation = Operation::make(OperationType::update, "appSetting", key, Json{{"key", key}, {"value", value}});
  auto auditing = logAudit(AuditAction::settingsChange, key, "appSetting",
                           AuditNote{.details = redactSettingValue(key, value)});
  co_await std::move(auditing);
  auto routing = route(std::move(operation), std::nullopt);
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
