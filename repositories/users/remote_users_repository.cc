// SPDX-License-Identifier: MIT
#include "repositories/users/remote_users_repository.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "core/l10n/refusal.h"
#include "data/enums/enum_support.h"
#include "network/sync/command_result.h"
#include "network/sync/user_command_keys.h"
#include "repositories/users/user_sync_json.h"

namespace tarvex {
namespace {

// Turns user operations into commands and queries for a server, and the JSON that comes back into
// users, permissions and areas. Writes build a Json payload and leave through send, whose
// CommandResult goes to the caller, or through sendOrThrow, where a failure becomes an exception.
// Reads run a named query once or watch it, and small helpers convert the rows, leaving out
// modules they cannot recognise. A password change by its owner takes its own path, because a
// wrong current password must come back as false while other failures are raised.
constexpr const char* kUserEntity = "user";

// Starting from an array makes an empty list travel as [] and not as null, so "no modules" stays
// an explicit value. Order and duplicates are kept as given.
Json moduleNames(const std::vector<TarvexModules>& modules) {
  Json names = Json::array();
  for (const TarvexModules module : modules) names.push_back(std::string(enumName(module)));
  return names;
}

// Entries that name no module this build knows are left out, as the server does.
std::vector<TarvexModules> modulesOf(const Json& names) {
  std::vector<TarvexModules> modules;
  if (!names.is_array()) return modules;
  for (const Json& name : names) {
    // The type test has to come first, because get<std::string>() throws on a value that is not a
    // string. With it, a number in the list costs that one entry and not the whole row.
    if (!name.is_string()) continue;
    if (const auto module = enumByName<TarvexModules>(name.get<std::string>())) modules.push_back(*module);
  }
  return modules;
}

// A missing key and a value that is not a string, such as null or a number, both give empty text,
// so callers cannot tell these cases apart.
std::string textOf(const Json& row, const char* key) {
  const auto found = row.find(key);
  return found != row.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// A row without "modules" gives a user with no modules instead of an error.
UserWithModules withModulesOf(const Json& row) {
  UserWithModules entry{.user = userFromSyncJson(row), .modules = {}};
  if (const auto modules = row.find("modules"); modules != row.end()) entry.modules = modulesOf(*modules);
  return entry;
}

std::vector<UserWithModules> withModulesOf(const QueryRows& rows) {
  // The lambda picks the single-row overload by its argument type; the bare name withModulesOf
  // would stand for both overloads.
  return rowsReadWith(rows, [](const Json& row) { return withModulesOf(row); });
}

// Shared by create and createWithAccess. The "avatarPath" key is present in either case, with null
// for a user without a picture. The user's createdAt and updatedAt are not sent.
Json creationData(const User& user) {
  return Json{{"id", user.id},
              {"name", user.name},
              {"password", user.password},
              {"role", std::string(enumName(user.role))},
              {"avatarPath", user.avatarPath ? Json(*user.avatarPath) : Json(nullptr)}};
}

// The server answers a wrong current password with this refusal (a server of
// an earlier version with its text only); anything else that fails is no
// answer about the password.
bool refusedCurrentPassword(const CommandResult& result) {
  if (result.success) return false;
  try {
    // throwIfFailed is used here only to turn the result into its exception. A Refusal decides by
    // its kind at once, so one of another kind answers false without the text being looked at;
    // other standard exceptions fall through to the text comparison.
    throwIfFailed(result);
  } catch (const Refusal& refusal) {
    return refusal.kind() == RefusalKind::wrongCurrentPassword;
  } catch (const std::exception&) {
  }
  // Only the end of the message is compared, so words the server puts in front do not matter. A
  // failure without a message counts as no answer about the password.
  return result.errorMessage && result.errorMessage->ends_with(kWrongCurrentPasswordText);
}

// The gateway is taken as a shared_ptr by value, so the coroutine's own frame keeps it alive while
// the command is under way.
Task<bool> sendPasswordChange(std::shared_ptr<CommandGateway> gateway, Command change) {
  auto sending = gateway->sendCommand(std::move(change));
  const CommandResult result = co_await std::move(sending);
  // Has to run before throwIfFailed, which would raise the wrong password as an exception instead
  // of letting it return false.
  if (refusedCurrentPassword(result)) co_return false;
  throwIfFailed(result);
  co_return true;
}

}  // namespace

RemoteUsersRepository::RemoteUsersRepository(RemoteRepositoryParts parts)
    : BaseRemoteRepository(std::move(parts), kUserEntity,
                           {.fromJson = userFromSyncJson, .toJson = userToSyncJson}) {}

Task<std::optional<User>> RemoteUsersRepository::login(std::string name, std::string password) {
  auto sending = send(Command::custom("login", kUserEntity, Json{{"name", std::move(name)}, {"password", std::move(password)}}));
  const CommandResult result = co_await std::move(sending);
  // All three conditions are needed before the result is read: a command that succeeds but brings
  // no JSON object also counts as no sign-in.
  if (!result.success || !result.resultData || !result.resultData->is_object()) co_return std::nullopt;
  co_return userFromSyncJson(*result.resultData);
}

Task<bool> RemoteUsersRepository::verifyPassword(std::string userId, std::string password) {
  auto sending = send(
      Command::custom("verifyPassword", kUserEntity, Json{{"password", std::move(password)}}, std::move(userId)));
  const CommandResult result = co_await std::move(sending);
  co_return result.success;
}

Task<void> RemoteUsersRepository::changePassword(std::string userId, std::string newPassword) {
  return sendOrThrow(gateway(), Command::custom("changePassword", kUserEntity,
                                                Json{{"password", std::move(newPassword)}}, std::move(userId)));
}

Task<bool> RemoteUsersRepository::changeOwnPassword(std::string userId, std::string currentPassword,
                                                    std::string newPassword) {
  Json data{{"password", std::move(newPassword)}};
  // This key is what tells the owner's change from an administrator's: both send "changePassword"
  // with the new password and the user's id.
  data[std::string(kCurrentPasswordKey)] = std::move(currentPassword);
  return sendPasswordChange(gateway(), Command::custom("changePassword", kUserEntity, std::move(data), std::move(userId)));
}

Task<CommandResult> RemoteUsersRepository::create(User user) {
  return send(Command::custom("createUser", kUserEntity, creationData(user)));
}

Task<CommandResult> RemoteUsersRepository::createWithAccess(User user, std::vector<TarvexModules> modules,
                                                            std::vector<std::string> areaIds, UserCreation creation) {
  // The refusal travels inside the returned task, so the caller meets it when awaiting, like any
  // other failure, and no command is sent.
  if (creation != UserCreation::any) return failedTask<CommandResult>(std::make_exception_ptr(Refusal(RefusalKind::administratorExists)));
  Json data = creationData(user);
  data["modules"] = moduleNames(modules);
  data[std::string(kUserAreaIdsKey)] = std::move(areaIds);
  return send(Command::custom("createUser", kUserEntity, std::move(data)));
}

Task<CommandResult> RemoteUsersRepository::updateWithAccess(User user, std::vector<TarvexModules> modules,
                                                            std::vector<std::string> areaIds,
                                                            std::optional<std::string> reason) {
  // Starts from the whole user as the base class converts it, then adds the access lists, so one
  // update carries everything.
  Json data = toJson(user);
  data["modules"] = moduleNames(modules);
  data[std::string(kUserAreaIdsKey)] = std::move(areaIds);
  // Without a reason the key is left out altogether and not sent as null.
  if (reason) data[std::string(kAuditReasonKey)] = *reason;
  return send(Command::update(std::move(data), user.id, kUserEntity));
}

Task<std::vector<Permission>> RemoteUsersRepository::getModulesForUser(std::string userId) {
  // userId is copied into the query because each permission built below needs it again.
  auto query = queries()->queryOnce("getModulesForUser:user", Json{{"userId", userId}});
  const QueryRows rows = co_await std::move(query);
  std::vector<Permission> permissions;
  for (const Json& row : rows) {
    const auto module = enumByName<TarvexModules>(textOf(row, "module"));
    if (!module) continue;
    // The server names the user and the module, not the permission row.
    permissions.push_back(Permission{.id = textOf(row, "id"), .userId = userId, .module = *module});
  }
  co_return permissions;
}

Task<std::vector<Area>> RemoteUsersRepository::getAreasForUser(std::string userId) {
  auto query = queries()->queryOnce("getAreasForUser:user", Json{{"userId", std::move(userId)}});
  const QueryRows rows = co_await std::move(query);
  std::vector<Area> areas;
  for (const Json& row : rows) {
    // "createdAt" marks a complete row that Area::fromJson can read. A shorter one such as {"id":
    // "a1", "name": "Hall"} is filled by hand below.
    if (row.contains("createdAt")) {
      areas.push_back(Area::fromJson(row));
      continue;
    }
    Area area;
    area.id = textOf(row, "id");
    area.name = textOf(row, "name");
    // The short row does not say whether the area is active, so an area listed for the user is
    // taken as active.
    area.active = true;
    areas.push_back(std::move(area));
  }
  co_return areas;
}

Task<std::optional<UserWithModules>> RemoteUsersRepository::getUserWithModules(std::string userId) {
  auto read = getById(userId);
  std::optional<User> user = co_await std::move(read);
  // Stops before the permissions are asked for, so an unknown id costs one read and a known one
  // two.
  if (!user) co_return std::nullopt;
  auto permissions = getModulesForUser(std::move(userId));
  UserWithModules entry{.user = std::move(*user), .modules = {}};
  for (const Permission& permission : co_await std::move(permissions)) entry.modules.push_back(permission.module);
  co_return entry;
}

Task<std::vector<UserWithModules>> RemoteUsersRepository::getUsersWithModules() {
  auto query = queries()->queryOnce("watchAll:user");
  const QueryRows rows = co_await std::move(query);
  co_return withModulesOf(rows);
}

Stream<std::vector<UserWithModules>> RemoteUsersRepository::watchUsersWithModules() {
  // Each result of the watched query is converted as a whole list, by the same function as the
  // single read above.
  return map(queries()->watchQuery("watchAll:user"), [](const QueryRows& rows) { return withModulesOf(rows); });
}

Task<void> RemoteUsersRepository::replaceModules(std::string userId, std::vector<TarvexModules> modules) {
  return sendOrThrow(gateway(), Command::custom("replaceModules", kUserEntity, Json{{"modules", moduleNames(modules)}},
                                                std::move(userId)));
}

Task<void> RemoteUsersRepository::replaceUserAreas(std::string userId, std::vector<std::string> areaIds) {
  return sendOrThrow(gateway(), Command::custom("replaceUserAreas", kUserEntity,
                                                Json{{std::string(kUserAreaIdsKey), std::move(areaIds)}},
                                                std::move(userId)));
}

Task<void> RemoteUsersRepository::updateAvatarPath(std::string userId, std::optional<std::string> avatarPath) {
  // Clearing the picture sends an explicit null: the key stays in the payload, so the command
  // still says what to store.
  return sendOrThrow(gateway(),
                     Command::custom("updateAvatarPath", kUserEntity,
                                     Json{{"avatarPath", avatarPath ? Json(*avatarPath) : Json(nullptr)}},
                                     std::move(userId)));
}

Task<bool> RemoteUsersRepository::hasAdmin() {
  // There is no query of its own for this: all users are loaded and searched, and an empty list
  // answers false.
  auto reading = getAll();
  const std::vector<User> users = co_await std::move(reading);
  co_return std::any_of(users.begin(), users.end(), [](const User& user) { return user.role == UserRole::admin; });
}

}  // namespace tarvex
