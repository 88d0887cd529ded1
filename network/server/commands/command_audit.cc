// SPDX-License-Identifier: MIT
#include "network/server/commands/command_audit.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "core/values/format_real.h"
#include "data/daos/audit_logs_dao.h"
#include "data/daos/whole_table_reads.h"
#include "data/enums/entity_type.h"
#include "data/session/database_session.h"
#include "network/server/transport/payroll_visibility.h"

namespace tarvex {
namespace {

// Compares the parsed type, so a name that is no known entity type is simply not the audit log.
bool isAuditLog(std::string_view entityType) { return entityTypeFromNameOrNull(entityType) == EntityType::auditLog; }

// Looks the action name up first, whatever the entity type, and only then falls back by entity. So
// "createComanda" is recorded as comandaCreate, "updateComandaStatus" as comandaUpdate, "addItem"
// on a cart as cartAction, and "setBase" on a currency as a plain update.
AuditAction customAuditAction(std::string_view entityType, std::string_view action) {
  struct Row {
    std::string_view action;
    AuditAction audited;
  };
  // Matched by action name alone, so one row serves several entities: "applyStockDelta" covers
  // products and ingredients. A new action that shares a name with a row here takes over its audit
  // action.
  static const Row kActions[] = {
      {"checkout", AuditAction::sale},
      {"createSale", AuditAction::sale},
      {"createReturn", AuditAction::return_},
      {"createPurchase", AuditAction::purchase},
      {"registerMovement", AuditAction::stockAdjustment},
      {"reserveStock", AuditAction::stockAdjustment},
      {"deductStock", AuditAction::stockAdjustment},
      {"restoreStock", AuditAction::stockAdjustment},
      {"applyStockDelta", AuditAction::stockAdjustment},
      {"increaseStock", AuditAction::stockAdjustment},
      {"decreaseStock", AuditAction::stockAdjustment},
      {"openTurn", AuditAction::openWorkingTurn},
      {"closeTurn", AuditAction::closeWorkingTurn},
      {"createComanda", AuditAction::comandaCreate},
      {"cancelComanda", AuditAction::comandaCancel},
      {"createPreSale", AuditAction::preSaleCreate},
      {"markAsPaid", AuditAction::preSalePay},
      {"markAsCancelled", AuditAction::preSaleCancel},
      {"replaceUserAreas", AuditAction::assignAreas},
      {"setSetting", AuditAction::settingsChange},
      {"createMerma", AuditAction::create},
      {"createWithRecipe", AuditAction::create},
      {"createUser", AuditAction::create},
      {"createIfNotExists", AuditAction::create},
  };
  for (const Row& row : kActions)
    if (row.action == action) return row.audited;
  if (entityType == "cart") return AuditAction::cartAction;
  if (entityType == "comanda") return AuditAction::comandaUpdate;
  return AuditAction::update;
}

// No plain action means a custom command, which is classified by its name instead.
AuditAction auditActionOf(const Command& command, std::optional<PlainAction> action) {
  if (!action) return customAuditAction(command.entityType, command.customAction.value_or(std::string()));
  switch (*action) {
    case PlainAction::create: return AuditAction::create;
    case PlainAction::update: return AuditAction::update;
    case PlainAction::delete_: return AuditAction::delete_;
  }
  return AuditAction::update;
}

// An empty text counts as absent, like a missing key or another type. Unlike the strict readers of
// command data, this doesn't throw: a description that can't be built must not fail the command.
std::optional<std::string> textOf(const std::optional<Json>& data, std::string_view key) {
  if (!data || !data->is_object()) return std::nullopt;
  const auto found = data->find(std::string(key));
  if (found == data->end() || !found->is_string() || found->get_ref<const std::string&>().empty()) return std::nullopt;
  return found->get<std::string>();
}

// As lenient as textOf: a number sent as text gives none.
std::optional<double> numberOf(const std::optional<Json>& data, std::string_view key) {
  if (!data || !data->is_object()) return std::nullopt;
  const auto found = data->find(std::string(key));
  if (found == data->end() || !found->is_number()) return std::nullopt;
  return found->get<double>();
}

/// What the server's own screens write for the same row ("EUR - Euro",
/// "IVA - 16%", "Luz: 40.00"), else the row's own name (label, description)
/// when the data gives one. Pay is never described.
std::optional<std::string> detailsOf(const Command& command, const std::optional<Json>& data) {
  const std::optional<EntityType> type = entityTypeFromNameOrNull(command.entityType);
  // Checked before any field is read, so the name fallback below can't put payroll data into the
  // log either.
  if (isPayrollEntity(command.entityType)) return std::nullopt;
  if (type) {
    const std::optional<std::string> name = textOf(data, "name");
    if (*type == EntityType::currency) {
      // Both parts are needed. When one is missing the code falls through to the loop below, so a
      // currency with a name but no code is described by its name alone.
      if (const std::optional<std::string> code = textOf(data, "code"); code && name) return *code + " - " + *name;
    } else if (*type == EntityType::tax) {
      if (const std::optional<double> rate = numberOf(data, "rate"); rate && name)
        return *name + " - " + formatReal(*rate) + "%";
    } else if (*type == EntityType::expense || *type == EntityType::fixedExpense) {
      // Expenses are described by category and amount, with two decimals; lacking either, they too
      // fall back to the general names.
      const std::optional<std::string> category = textOf(data, "category");
      if (const std::optional<double> amount = numberOf(data, "amount"); amount && category)
        return *category + ": " + formatFixed(*amount, 2);
    }
  }
  // The order is the preference: the first non-empty text wins, and the later keys are not looked
  // at.
  for (std::string_view key : {"name", "label", "description"}) {
    if (std::optional<std::string> named = textOf(data, key)) return named;
  }
  return std::nullopt;
}

}  // namespace

// Decides first whether there is anything to record, then writes the entry and returns it as
// stored. It must run after the command has executed, because input.changes lists the rows that
// were changed, and in the same session, so that both commit or roll back together. A failure here
// is thrown and not swallowed.
std::optional<AuditLog> auditCommand(DatabaseSession& session, const CommandAuditInput& input,
                                     const ActorPrincipal& principal) {
  const Command& command = input.command;
  // A command that changed nothing leaves no trace, and the audit log's own commands must not
  // produce entries about themselves.
  if (input.changes.empty() || isAuditLog(command.entityType)) return std::nullopt;
  // A changed audit row means the command's routine has already written its entry; another one
  // here would record the same act twice.
  if (std::any_of(input.changes.begin(), input.changes.end(),
                  [](const Operation& op) { return isAuditLog(op.entityType); })) {
    return std::nullopt;
  }
  const std::optional<EntityType> type = entityTypeFromNameOrNull(command.entityType);
  // A known type is stored under its enum name, so entries for one type agree. An unknown name is
  // kept as it was sent.
  const std::string entityType = type ? std::string(enumName(*type)) : command.entityType;
  // The identity comes from the principal and not from the command's data; only the description
  // and the optional reason are taken from the data.
  const std::string id = AuditLogsDao::logOn(session, auditActionOf(command, input.action), entityType,
                                             input.entityId, detailsOf(command, input.data), principal.userId,
                                             principal.userName, principal.role, textOf(input.data, kAuditReasonKey));
  // Reads the row back by its new id, so the caller gets what the database holds and not a copy
  // put together here.
  return rowByIdOn<AuditLog>(session, auditLogsTableInfo(), id);
}

}  // namespace tarvex
