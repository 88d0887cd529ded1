// SPDX-License-Identifier: MIT
// The custom actions of users, working turns and the audit log. Who may run
// each is the authorization table's; the password and area actions check the
// principal again here, as their data names a user of its own. A password is
// changed without the current one only by an administrator; with it, by the
// user themself too, checked in the same transaction that stores the new one.
#include <optional>
#include <string>
#include <vector>

#include "core/l10n/app_exception.h"
#include "core/l10n/refusal.h"
#include "data/daos/audit_logs_dao.h"
#include "data/daos/steps/working_turn_totals.h"
#include "data/daos/users_dao.h"
#include "data/daos/whole_table_reads.h"
#include "data/daos/working_turns_dao.h"
#include "data/enums/enum_support.h"
#include "data/session/database_session.h"
#include "network/sync/command_data.h"
#include "network/sync/user_command_keys.h"
#include "network/server/commands/custom_routine_support.h"
#include "network/server/commands/entity_routines.h"
#include "network/server/queries/entity_serializers.h"

namespace tarvex::entity_routines {
namespace {

using namespace command_data;

// The mutation policy's denials, as refusals.
void requireAdministrator(const ActorPrincipal* principal) {
  if (principal == nullptr) throw Refusal(RefusalKind::noAuthenticatedActor);
  if (!principal->canEditLockedRecords()) throw Refusal(RefusalKind::roleMayNotEditRecords);
}

// An administrator, or the user the command names.
void requireAdministratorOrSelf(const ActorPrincipal* principal, const std::optional<std::string>& entityId) {
  if (principal == nullptr) throw Refusal(RefusalKind::noAuthenticatedActor);
  if (!principal->canEditLockedRecords() && principal->userId != entityId.value_or(std::string())) {
    throw Refusal(RefusalKind::roleMayNotEditRecords);
  }
}

// A turn is closed by whoever opened it, a manager or an administrator.
void requireOpenerOrSupervisor(DatabaseSession& session, const ActorPrincipal& principal, const std::string& turnId) {
  if (principal.role == UserRole::admin || principal.role == UserRole::manager) return;
  const std::optional<WorkingTurn> turn = rowByIdOn<WorkingTurn>(session, workingTurnsTableInfo(), turnId);
  if (!turn) return;  // the close itself refuses an unknown turn
  if (turn->openedByUserId == principal.userId) return;
  throw Refusal(RefusalKind::turnCloseNotPermitted);
}

// Every name must be a module's.
std::vector<TarvexModules> strictModules(const Json& data) {
  std::vector<TarvexModules> modules;
  for (const std::string& name : requiredTextList(data, "modules")) modules.push_back(enumFromName<TarvexModules>(name));
  return modules;
}

// Entries that are no module's name are left out.
std::vector<TarvexModules> lenientModules(const Json& data) {
  std::vector<TarvexModules> modules;
  const auto found = data.find("modules");
  if (found == data.end() || !found->is_array()) return modules;
  for (const Json& entry : *found) {
    if (!entry.is_string()) continue;
    if (const auto module = enumByName<TarvexModules>(entry.get<std::string>())) modules.push_back(*module);
  }
  return modules;
}

CustomCommandResult entityResult(const CustomCommandInput& input) { return {input.entityId, std::nullopt}; }

CustomCommandResult login(DatabaseSession& session, const Json& data) {
  const std::string name = requiredText(data, "name");
  const std::string password = requiredText(data, "password");
  const std::optional<User> user = UsersDao::loginOn(session, name, password);
  if (!user) throw Refusal(RefusalKind::wrongCredentials);
  const std::optional<UserWithModules> withModules = UsersDao::selectUserWithModules(session, user->id);
  return {user->id, userToJson(*user, withModules ? withModules->modules : std::vector<TarvexModules>{})};
}

CustomCommandResult createUser(DatabaseSession& session, const CustomCommandInput& input) {
  if (input.principal == nullptr || !input.principal->canEditLockedRecords()) {
    throw Refusal(RefusalKind::notPermitted);
  }
  const Json& data = input.data;
  UsersCompanion values;
  if (const auto id = data.find("id"); id != data.end() && id->is_string()) values.id = id->get<std::string>();
  values.name = requiredText(data, "name");
  // No password is no password: the data-access object refuses an empty one.
  values.password = textOr(data, "password", "");
  if (const std::optional<std::string> role = optionalText(data, "role")) values.role = enumFromName<UserRole>(*role);
  if (hasKey(data, "avatarPath")) values.avatarPath = optionalText(data, "avatarPath");
  // The user, its modules and its areas in the command's one transaction.
  std::string id = UsersDao::createUserOn(session, std::move(values), lenientModules(data),
                                          textListOr(data, kUserAreaIdsKey));
  return {std::move(id), std::nullopt};
}

}  // namespace

CustomCommandResult userCustom(DatabaseSession& session, const CustomCommandInput& input) {
  const std::string& action = input.action;
  const Json& data = input.data;
  if (action == "login") return login(session, data);
  if (action == "replaceModules") {
    requireAdministrator(input.principal);
    const std::vector<TarvexModules> modules = strictModules(data);
    UsersDao::replaceModulesOn(session, requiredEntityId(input.entityId), modules);
    return entityResult(input);
  }
  if (action == "replaceUserAreas") {
    requireAdministrator(input.principal);
    const std::vector<std::string> areaIds = requiredTextList(data, "areaIds");
    UsersDao::replaceUserAreasOn(session, requiredEntityId(input.entityId), areaIds);
    return entityResult(input);
  }
  if (action == "updateAvatarPath") {
    UsersDao::updateAvatarPathOn(session, requiredEntityId(input.entityId), optionalText(data, "avatarPath"));
    return entityResult(input);
  }
  if (action == "changePassword") {
    const std::string password = requiredText(data, "password");
    const std::optional<std::string> current = optionalText(data, kCurrentPasswordKey);
    if (!current) {
      // Without the current password it is setting another's: an administrator's.
      requireAdministrator(input.principal);
      UsersDao::changePasswordOn(session, requiredEntityId(input.entityId), password);
      return entityResult(input);
    }
    requireAdministratorOrSelf(input.principal, input.entityId);
    if (!UsersDao::changeOwnPasswordOn(session, requiredEntityId(input.entityId), *current, password)) {
      throw Refusal(RefusalKind::wrongCurrentPassword);
    }
    return entityResult(input);
  }
  if (action == "createUser") return createUser(session, input);
  if (action == "verifyPassword") {
    requireAdministratorOrSelf(input.principal, input.entityId);
    const std::string password = requiredText(data, "password");
    if (!UsersDao::verifyPasswordOn(session, requiredEntityId(input.entityId), password)) {
      throw Refusal(RefusalKind::wrongPassword);
    }
    return entityResult(input);
  }
  unknownCustomAction("user", action);
}

CustomCommandResult workingTurnCustom(DatabaseSession& session, const CustomCommandInput& input) {
  const std::string& action = input.action;
  const Json& data = input.data;
  if (action == "openTurn") {
    // A signed-in terminal opens the turn as its own user, and only a
    // cashier, a manager or an administrator may.
    std::string userId = requiredText(data, "userId");
    if (input.principal != nullptr) {
      if (!mayOpenTurn(input.principal->role)) throw Refusal(RefusalKind::turnOpenNotPermitted);
      userId = input.principal->userId;
    }
    const double initialCash = requiredNumber(data, "initialCash");
    std::string id = WorkingTurnsDao::openWorkingTurnOn(session, userId, optionalText(data, "notes"), initialCash);
    return {std::move(id), std::nullopt};
  }
  if (action == "closeTurn") {
    const double declaredCash = requiredNumber(data, "declaredCash");
    std::string closedBy = requiredText(data, "closedByUserId");
    if (input.principal != nullptr) {
      requireOpenerOrSupervisor(session, *input.principal, requiredEntityId(input.entityId));
      closedBy = input.principal->userId;
    }
    const std::optional<std::string> notes = optionalText(data, "notes");
    // Absent, the turn keeps the tax its sales accumulated; a client's never
    // replaces it (the server adds each sale's tax at checkout).
    const std::optional<double> taxAmount =
        input.principal == nullptr ? optionalNumber(data, "taxAmount") : std::nullopt;
    WorkingTurnsDao::closeWorkingTurnOn(session, requiredEntityId(input.entityId), input.now, closedBy, notes,
                                        declaredCash, taxAmount);
    return entityResult(input);
  }
  if (action == "updateWorkingTurnSales") {
    const double amount = requiredNumber(data, "amount");
    addToWorkingTurnSales(session, requiredEntityId(input.entityId), amount, 0);
    session.noteWrites({"working_turns"});
    return entityResult(input);
  }
  unknownCustomAction("workingTurn", action);
}

CustomCommandResult auditLogCustom(DatabaseSession& session, const CustomCommandInput& input) {
  const std::string& action = input.action;
  const Json& data = input.data;
  const ActorPrincipal* principal = input.principal;
  if (action == "createLog") {
    const AuditAction logged = enumFromName<AuditAction>(requiredText(data, "action"));
    const std::string entityType = requiredText(data, "entityType");
    const std::optional<std::string> entityId = optionalText(data, "entityId");
    const std::optional<std::string> details = optionalText(data, "details");
    // The entry names whoever writes it; the data's names only in-process
    // without a signed-in user.
    std::optional<std::string> userId = optionalText(data, "userId");
    std::optional<std::string> userName = optionalText(data, "userName");
    std::optional<UserRole> role;
    if (principal != nullptr) {
      userId = principal->userId;
      userName = principal->userName;
      role = principal->role;
    }
    std::string id = AuditLogsDao::logOn(session, logged, entityType, entityId, details, userId, userName, role);
    return {std::move(id), std::nullopt};
  }
  if (action == "deleteOldLogs") {
    // Pruning the log is an administrator's, and is itself recorded.
    requireAdministrator(principal);
    const std::int64_t days = wholeNumberOr(data, "daysToKeep", 90);
    const DateTime cutoff = auditLogCutoff(days, input.now);
    const int removed = AuditLogsDao::deleteOldLogsOn(session, cutoff);
    std::string id = AuditLogsDao::logOn(
        session, AuditAction::delete_, "auditLog", std::nullopt,
        "Registros de auditoría eliminados: " + std::to_string(removed) + " (anteriores a " + cutoff.toIso8601() + ")",
        principal->userId, principal->userName, principal->role);
    return {std::move(id), std::nullopt};
  }
  unknownCustomAction("auditLog", action);
}

}  // namespace tarvex::entity_routines
