// SPDX-License-Identifier: MIT
// The plain writes of users, their areas, the areas and the settings. A
// create and an update are one path everywhere. A user's password is never
// stored as sent: a plain one is hashed, and a user made without one gets the
// stored form that never verifies. A user's write may carry its areas, which
// are written with it. A setting of one device's own set-up is never taken
// from another terminal.
#include <optional>
#include <string>
#include <vector>

#include "core/l10n/refusal.h"
#include "data/daos/app_settings_dao.h"
#include "data/daos/areas_dao.h"
#include "data/daos/dao_rows.h"
#include "data/daos/steps/settings.h"
#include "data/daos/users_dao.h"
#include "data/enums/enum_support.h"
#include "data/session/database_session.h"
#include "data/tables/areas.h"
#include "data/tables/table_writes.h"
#include "data/tables/user_areas.h"
#include "network/server/commands/custom_routine_support.h"
#include "network/server/commands/entity_routines.h"
#include "network/sync/command_data.h"
#include "network/sync/entity_data_reading.h"
#include "network/sync/app_setting_keys.h"
#include "network/sync/user_command_keys.h"

namespace tarvex::entity_routines {
namespace {

using namespace command_data;
using namespace entity_data;

// Turns one synced operation on a user, a user's areas, an area or a setting into writes on the
// caller's session. Each routine picks between a delete and a write, directly or through
// writeByDataId, and the list helpers here throw on a field that is not a list but read null as an
// empty one. The routines open no transaction themselves, so a throw halfway leaves the rollback
// to the caller. The set below serves both the delete and the write of a user.
const TableSet kUserTables{"users", "permissions", "user_areas"};

// Each text naming a module exactly becomes that module; anything else is dropped.
std::vector<TarvexModules> modulesOf(const Json& value) {
  std::vector<TarvexModules> modules;
  if (value.is_null()) return modules;
  if (!value.is_array()) throw std::invalid_argument("\"modules\" must be a list, not " + std::string(value.type_name()));
  for (const Json& element : value) {
    // An element that is not text is skipped here, while textList throws on one. A module named
    // twice is kept twice.
    if (!element.is_string()) continue;
    if (const auto module = enumByName<TarvexModules>(element.get_ref<const std::string&>())) modules.push_back(*module);
  }
  return modules;
}

// A missing key and a null both come back as an empty list, so a caller that must tell "not sent"
// from "sent empty" has to test the key first, as user does.
std::vector<std::string> textList(const Json& data, std::string_view key) {
  std::vector<std::string> texts;
  const auto value = data.find(std::string(key));
  if (value == data.end() || value->is_null()) return texts;
  if (!value->is_array()) {
    throw std::invalid_argument("\"" + std::string(key) + "\" must be a list, not " + std::string(value->type_name()));
  }
  for (const Json& element : *value) {
    if (!element.is_string()) throw std::invalid_argument("\"" + std::string(key) + "\" must hold only texts");
    texts.push_back(element.get<std::string>());
  }
  return texts;
}

}  // namespace

void user(DatabaseSession& session, const Operation& op, const ActorPrincipal*, DateTime now) {
  writeByDataId(
      op,
      [&](const std::string& entityId) {
        UsersDao::deleteUserOn(session, entityId);
        session.noteWrites(kUserTables);
      },
      [&](const Json& data, const std::string& id) {
        UsersCompanion values{.id = id,
                              .name = requiredText(data, "name"),
                              .updatedAt = std::optional<DateTime>(now)};
        // The password enters the companion exactly as sent; no hashing happens at this point.
        // Without one the field stays unset.
        if (const std::optional<std::string> password = optionalText(data, "password")) values.password = *password;
        if (const std::optional<UserRole> role = optionalMember<UserRole>(data, "role")) values.role = *role;
        if (hasKey(data, "avatarPath")) values.avatarPath = optionalText(data, "avatarPath");

        // Read before any write, because the stored row decides two things: which modules to fall
        // back on, and whether this is an update or a create. The operation's own type is not
        // consulted for that.
        const std::optional<UserWithModules> stored = UsersDao::selectUserWithModules(session, id);
        std::vector<TarvexModules> modules;
        // Sent modules win, and a sent empty list clears them. With the key absent, an existing
        // user keeps the stored modules and a new one starts with none.
        if (hasKey(data, "modules")) {
          modules = modulesOf(data.at("modules"));
        } else if (stored) {
          modules = stored->modules;
        }
        if (stored) {
          UsersDao::updateUserFromSyncOn(session, std::move(values), std::move(modules));
        } else {
          UsersDao::createUserFromSyncOn(session, std::move(values), std::move(modules));
        }
        // The areas sent with the user replace its own in the same transaction;
        // without them the stored ones stay.
        if (holdsValue(data, kUserAreaIdsKey)) {
          // Runs after the user's own write, so a new user's row is written before its areas.
          UsersDao::replaceUserAreasOn(session, id, textList(data, kUserAreaIdsKey));
        }
        session.noteWrites(kUserTables);
      });
}

// Accepts three shapes: a delete by id, a whole list of areas for one user, and a single link that
// carries an areaId.
void userArea(DatabaseSession& session, const Operation& op, const ActorPrincipal*, DateTime) {
  if (op.type == OperationType::delete_) {
    // The entity id is either the link's own row id or a pair "user:area". The split is at the
    // first colon: "u1:a2" gives user "u1" and area "a2", while "u1:a:2" gives area "a:2".
    const std::size_t colon = op.entityId.find(':');
    if (colon == std::string::npos) {
      const sqlite::SqlValue key[] = {op.entityId};
      deleteRows(session, userAreasTableInfo(), "id = ?", key);
    } else {
      const sqlite::SqlValue key[] = {op.entityId.substr(0, colon), op.entityId.substr(colon + 1)};
      deleteRows(session, userAreasTableInfo(), "user_id = ? AND area_id = ?", key);
    }
    session.noteWrites({"user_areas"});
    return;
  }
  if (!op.data) return;
  const Json& data = *op.data;
  if (!holdsValue(data, "areaId")) {
    const std::optional<std::string> userId = optionalText(data, "userId");
    if (!userId) return;
    // Replaces the user's whole set. If areaIds is missing or null, the replacement gets an empty
    // list.
    UsersDao::replaceUserAreasOn(session, *userId, textList(data, "areaIds"));
    session.noteWrites({"user_areas"});
    return;
  }
  const std::optional<std::string> id = optionalText(data, "id");
  if (!id) return;
  upsertGivenColumnsByIdOn(session, userAreasTableInfo(), userAreaValues(data, *id, commandReadingAt(session.stamps().now())), "userArea");
}

void area(DatabaseSession& session, const Operation& op, const ActorPrincipal*, DateTime) {
  writeByDataId(
      op,
      [&](const std::string& entityId) {
        AreasDao::deleteAreaOn(session, entityId);
        // An area's delete also notes user_areas and products, not just the table the area itself
        // is in.
        session.noteWrites({"areas", "user_areas", "products"});
      },
      [&](const Json& data, const std::string& id) {
        upsertByIdOn(session, areasTableInfo(), areaValues(data, id, commandReadingAt(session.stamps().now())), "area");
      });
}

void appSetting(DatabaseSession& session, const Operation& op, const ActorPrincipal* principal, DateTime) {
  if (op.type == OperationType::delete_) {
    // The check comes before the removal, so a refusal that throws leaves the setting untouched.
    refuseDeviceLocalSettingFromPeer(op.entityId, principal);
    removeSetting(session, op.entityId);
    session.noteWrites({"app_settings"});
    return;
  }
  if (!op.data) return;
  const Json& data = *op.data;
  const std::optional<std::string> key = optionalText(data, "key");
  const std::optional<std::string> value = optionalText(data, "value");
  if (!key || !value) return;
  // Checks the key taken from the data, not op.entityId, because that key is the one written
  // below.
  refuseDeviceLocalSettingFromPeer(*key, principal);
  writeSetting(session, *key, *value);
  session.noteWrites({"app_settings"});
}

}  // namespace tarvex::entity_routines
