// SPDX-License-Identifier: MIT
// Live queries of working turns, the audit log, settings and users.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "data/daos/app_settings_dao.h"
#include "data/daos/audit_logs_dao.h"
#include "data/daos/users_dao.h"
#include "data/daos/working_turns_dao.h"
#include "data/enums/audit_action.h"
#include "data/enums/enum_support.h"
#include "data/session/database_session.h"
#include "network/server/queries/entity_serializers.h"
#include "network/server/queries/query_catalogue.h"
#include "network/server/queries/query_params.h"
#include "network/server/queries/query_rows.h"
#include "network/sync/app_setting_keys.h"

namespace tarvex::query_catalogue {
namespace {

using query_rows::listOf;
using query_rows::lookupOf;

// A "limit" as the audit reads take it: the number, kept inside an int.
int limitOf(const Json& params) {
  // Without a "limit" the answer is 100. The value is clamped while still 64 bits wide, because
  // narrowing first could turn a large number into a small or negative one: 3000000000 becomes
  // 2147483647 here.
  const std::int64_t limit = query_params::number(params, "limit", 100);
  return static_cast<int>(std::clamp<std::int64_t>(limit, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

// The limit of an audit list a viewer watches: what the client asks, never
// more than the 100 newest entries nor fewer than none (SQLite reads a
// negative LIMIT as no limit at all).
int listLimitOf(const Json& params) { return std::clamp(limitOf(params), 0, 100); }

// A yes or no still travels as rows, since every read answers with an array: the client finds the
// value under "result".
Json yesNo(bool result) { return query_rows::single(Json{{"result", result}}); }

// Working turns

Json turnsAll(DatabaseSession& session, const Json&) {
  // The empty filter asks for every turn. The rows come joined with their user, but only the turn
  // itself is sent; turnsWithUserName is the form that adds the name.
  return listOf(WorkingTurnsDao::getWorkingTurnsOn(session, {}),
                [](const WorkingTurnWithUser& row) { return row.workingTurn.toWire(); });
}

Json openTurn(DatabaseSession& session, const Json&) {
  return lookupOf(WorkingTurnsDao::getOpenWorkingTurnOn(session), wireOf<WorkingTurn>);
}

Json turnsWithUserName(DatabaseSession& session, const Json& params) {
  // isOpen has three states: true, false, or not given. Leaving it out is therefore not the same
  // as asking for closed turns.
  const WorkingTurnFilter filter{.startDate = query_params::date(params, "startDate"),
                                 .endDate = query_params::date(params, "endDate"),
                                 .isOpen = query_params::flag(params, "isOpen")};
  return listOf(WorkingTurnsDao::getWorkingTurnsOn(session, filter), [](const WorkingTurnWithUser& row) {
    // toWire gives a fresh JSON object, so the name is added to the answer and not to the row.
    // Because the name comes from the user, this query's catalogue row also re-runs on user
    // changes.
    Json turn = row.workingTurn.toWire();
    turn["userName"] = row.user.name;
    return turn;
  });
}

// Audit log

// The kinds whose entries the session may not see: pay, when the service says so.
std::vector<std::string> leftOutOfTheAuditLog(const Json& params) {
  // A missing flag counts as false and leaves nothing out. The restriction thus rests on the query
  // service setting the parameter for the session.
  if (!query_params::flag(params, kWithoutPayrollParam).value_or(false)) return {};
  std::vector<std::string> payroll;
  // The kinds are passed on as their stored names. A new entity type that carries pay has to be
  // added to this list, or its audit entries will show in every list.
  for (EntityType type : {EntityType::payrollConfig, EntityType::payrollRun, EntityType::payrollItem})
    payroll.emplace_back(enumName(type));
  return payroll;
}

Json logsAll(DatabaseSession& session, const Json& params) {
  // The left-out kinds go into the DAO's filter and are not removed from the result afterwards:
  // with a limit of 100, dropping 30 pay entries here would leave a list of 70 although older
  // entries could fill it.
  return listOf(AuditLogsDao::getLogsOn(session, {.limit = listLimitOf(params),
                                                  .leftOutEntityTypes = leftOutOfTheAuditLog(params)}),
                wireOf<AuditLog>);
}

Json logsFiltered(DatabaseSession& session, const Json& params) {
  // Each condition is optional and travels to the DAO as given. The action arrives as text and is
  // turned into the enumeration by auditActionFromDbValue, the reader of the stored form.
  const AuditLogFilter filter{
      .action = query_params::enumeration<AuditAction>(params, "action", auditActionFromDbValue),
      .userId = query_params::optionalText(params, "userId"),
      .startDate = query_params::date(params, "startDate"),
      .endDate = query_params::date(params, "endDate"),
      .searchQuery = query_params::optionalText(params, "searchQuery"),
      .limit = listLimitOf(params),
      .leftOutEntityTypes = leftOutOfTheAuditLog(params)};
  return listOf(AuditLogsDao::getLogsOn(session, filter), wireOf<AuditLog>);
}

Json logsByUser(DatabaseSession& session, const Json& params) {
  // The user is read with text, not optionalText as in logsFiltered, because a list by user has no
  // meaning without one.
  const AuditLogFilter filter{.userId = query_params::text(params, "userId"),
                              .limit = listLimitOf(params),
                              .leftOutEntityTypes = leftOutOfTheAuditLog(params)};
  return listOf(AuditLogsDao::getLogsOn(session, filter), wireOf<AuditLog>);
}

// A page of the whole log after the entry named by "afterCreatedAt" and
// "afterId" (both or neither), for a reader that goes through all of it.
Json logsPage(DatabaseSession& session, const Json& params) {
  // Left empty, the page starts at the beginning of the log. The time decides: an "afterId" sent
  // without "afterCreatedAt" is not read at all. The id goes along because several entries can
  // share one creation time, and the time alone could not tell where the last page ended.
  std::optional<AuditLogPageStart> after;
  if (const auto createdAt = query_params::date(params, "afterCreatedAt"))
    after = AuditLogPageStart{*createdAt, query_params::text(params, "afterId")};
  // This takes limitOf and not listLimitOf, so a reader of the whole log may ask for pages above
  // 100: a limit of 500 stays 500 here, while the watched lists cut it to 100.
  return listOf(AuditLogsDao::getLogsPageOn(session, after, limitOf(params), leftOutOfTheAuditLog(params)),
                wireOf<AuditLog>);
}

// Settings: one device's own set-up never leaves it.

Json settingsAll(DatabaseSession& session, const Json&) {
  Json rows = Json::array();
  // The filter sits on the key, before the setting is put into wire form. The single read below
  // applies the same test, and the two must stay in step.
  for (const auto& [key, value] : readAllSettings(session))
    if (!isDeviceLocalSettingKey(key)) rows.push_back(appSettingToJson(key, value));
  return rows;
}

Json setting(DatabaseSession& session, const Json& params) {
  const std::string key = query_params::text(params, "key");
  Json rows = Json::array();
  // A device-local key gives the same empty array as a key that has no value, so the answer does
  // not tell the two apart.
  if (isDeviceLocalSettingKey(key)) return rows;
  if (const auto value = readSetting(session, key)) rows.push_back(appSettingToJson(key, *value));
  return rows;
}

// Users

Json usersWithModules(DatabaseSession& session, const Json&) {
  // Goes through userToJson rather than wireOf, since the modules are not part of the user's own
  // row.
  return listOf(UsersDao::getUsersWithModulesOn(session),
                [](const UserWithModules& row) { return userToJson(row.user, row.modules); });
}

Json usersByName(DatabaseSession& session, const Json& params) {
  // The search reads no modules, so each user is sent with an empty module list, even one who has
  // some. Clients must not take that as the user's permissions.
  return listOf(UsersDao::searchByNameOn(session, query_params::text(params, "query")),
                [](const User& user) { return userToJson(user, {}); });
}

Json hasUsers(DatabaseSession& session, const Json&) { return yesNo(UsersDao::hasUsersOn(session)); }

Json hasAdmin(DatabaseSession& session, const Json&) { return yesNo(UsersDao::hasAdminOn(session)); }

Json userModules(DatabaseSession& session, const Json& params) {
  return listOf(UsersDao::getModulesForUserOn(session, query_params::text(params, "userId")),
                [](const Permission& permission) {
                  // The module goes out by its stored name, the same text userToJson uses.
                  return Json{{"userId", permission.userId}, {"module", std::string(enumName(permission.module))}};
                });
}

Json userAreas(DatabaseSession& session, const Json& params) {
  // Only the id and name are sent, not the area's full wire form.
  return listOf(UsersDao::getAreasForUserOn(session, query_params::text(params, "userId")),
                [](const Area& area) { return Json{{"id", area.id}, {"name", area.name}}; });
}

}  // namespace

const std::vector<CatalogueQuery>& adminQueries() {
  using enum EntityType;
  // Static because the index keeps pointers to these rows. A row is its names, its read and the
  // types that re-run it; a read that joins another table needs that table's type in the last
  // list, as the user's areas do with userArea and area.
  static const std::vector<CatalogueQuery> queries = {
      {{"workingTurns.all", "watchAll:workingTurn"}, turnsAll, {workingTurn}},
      {{"workingTurns.active", "getOpenTurn:workingTurn", "watchOpenTurn:workingTurn"}, openTurn, {workingTurn}},
      {{"watchWorkingTurns:workingTurn"}, turnsWithUserName, {workingTurn, user}},
      {{"auditLogs.all", "watchAll:auditLog"}, logsAll, {auditLog}},
      {{"watchAllLogs:auditLog"}, logsFiltered, {auditLog}},
      {{"getByUser:auditLog"}, logsByUser, {auditLog}},
      {{"getPage:auditLog"}, logsPage, {auditLog}},
      {{"appSettings.all", "watchAll:appSetting", "getAllSettings:appSetting"}, settingsAll, {appSetting}},
      {{"getSetting:appSetting"}, setting, {appSetting}},
      {{"users.withModules", "watchAll:user"}, usersWithModules, {user}},
      {{"searchByName:user"}, usersByName, {user}},
      {{"hasUsers:user"}, hasUsers, {user}},
      {{"hasAdmin:user"}, hasAdmin, {user}},
      {{"getModulesForUser:user"}, userModules, {user}},
      {{"getAreasForUser:user"}, userAreas, {user, userArea, area}},
      {{"userAreas.byUser"}, userAreas, {userArea, area, user}},
  };
  return queries;
}

}  // namespace tarvex::query_catalogue
