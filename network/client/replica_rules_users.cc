// SPDX-License-Identifier: MIT
// The replica rules of users with their permission modules, and of user
// areas. A replica user carries no password hash (sign-in on a client always
// goes through the server): the server's changes and snapshots store the
// empty text, which never verifies. Only a backup writes the stored hash it
// carries.
#include <optional>
#include <string>
#include <vector>

#include "data/daos/dao_rows.h"
#include "data/daos/users_dao.h"
#include "data/enums/tarvex_modules.h"
#include "data/enums/user_role.h"
#include "data/session/database_session.h"
#include "data/tables/user_areas.h"
#include "data/tables/users.h"
#include "network/client/replica_reading.h"
#include "network/client/replica_rules.h"
#include "network/sync/wire_reading.h"

namespace tarvex {
namespace {

using namespace replica_reading;

// The names that are exactly a module's, in list order; others are dropped.
std::vector<TarvexModules> modulesOf(const Json& list) {
  std::vector<TarvexModules> modules;
  for (const Json& element : list) {
    if (!element.is_string()) continue;
    if (const auto module = enumByName<TarvexModules>(element.get<std::string>())) modules.push_back(*module);
  }
  return modules;
}

void upsertUser(DatabaseSession& session, const Json& row, const ReplicaApply& apply) {
  const std::optional<std::string> id = rowId(row);
  if (!id) return;
  UsersCompanion values{.id = *id,
                        .name = requiredText(row, "name"),
                        .role = enumByNameOr(row, "role", UserRole::cashier),
                        .updatedAt = std::optional<DateTime>(apply.now)};
  if (hasKey(row, "avatarPath")) values.avatarPath = optionalText(row, "avatarPath");
  if (apply.storesPasswords) {
    if (holdsValue(row, "password")) values.password = requiredText(row, "password");
  } else {
    values.password = std::string();
  }
  std::optional<std::vector<TarvexModules>> modules;
  if (hasKey(row, "modules")) {
    const Json& list = row.at("modules");
    if (!list.is_null() && !list.is_array()) {
      throw std::invalid_argument(std::string("\"modules\" must be a list, not ") + list.type_name());
    }
    modules = list.is_null() ? std::vector<TarvexModules>{} : modulesOf(list);
  }
  const std::optional<DateTime> createdAt = optionalSyncDate(row, "createdAt");
  if (UsersDao::getUserByIdOn(session, *id)) {
    if (createdAt) values.createdAt = *createdAt;
    if (!modules) {
      modules.emplace();
      for (const Permission& permission : UsersDao::getModulesForUserOn(session, *id)) {
        modules->push_back(permission.module);
      }
    }
    UsersDao::updateUserAsStoredOn(session, std::move(values), std::move(*modules));
  } else {
    values.createdAt = createdAt.value_or(apply.now);
    UsersDao::createUserAsStoredOn(session, std::move(values), modules.value_or(std::vector<TarvexModules>{}));
  }
}

void deleteUser(DatabaseSession& session, const std::string& id) {
  deleteByIdOn(session, usersTableInfo(), id);
  session.noteWrites({"permissions", "user_areas"});
}

void upsertUserAreaRow(DatabaseSession& session, const Json& row, const ReplicaApply& apply) {
  const std::optional<std::string> id = rowId(row);
  if (!id) return;
  insertCheckedOn(session, userAreasTableInfo(), userAreaValues(row, *id, serverRowReading(apply.now)),
                  InsertMode::updateOnConflict);
}

// An id "<user id>:<area id>" names the user's row of that area.
void deleteUserArea(DatabaseSession& session, const std::string& entityId) {
  const auto colon = entityId.find(':');
  if (colon == std::string::npos) {
    deleteByIdOn(session, userAreasTableInfo(), entityId);
    return;
  }
  const std::string rest = entityId.substr(colon + 1);
  const sqlite::SqlValue pair[] = {entityId.substr(0, colon), rest.substr(0, rest.find(':'))};
  deleteRows(session, userAreasTableInfo(), "user_id = ? AND area_id = ?", pair);
  session.noteWrites({"user_areas"});
}

// Without "areaId" the change replaces every area of one user.
void applyUserArea(DatabaseSession& session, const Operation& op, const ReplicaApply& apply) {
  if (op.type == OperationType::delete_) return deleteUserArea(session, op.entityId);
  if (!op.data) return;
  const Json& data = *op.data;
  if (holdsValue(data, "areaId")) return upsertUserAreaRow(session, data, apply);
  const std::optional<std::string> userId = optionalText(data, "userId");
  if (!userId) return;
  UsersDao::replaceUserAreasOn(session, *userId, textListOr(data, "areaIds"));
}

}  // namespace

namespace replica_rules {

const std::vector<ReplicaRule>& userRules() {
  static const std::vector<ReplicaRule> rules = {
      commonRule<deleteUser, upsertUser>(EntityType::user),
      {EntityType::userArea, applyUserArea, upsertUserAreaRow},
  };
  return rules;
}

}  // namespace replica_rules
}  // namespace tarvex
