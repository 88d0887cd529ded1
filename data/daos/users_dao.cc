// SPDX-License-Identifier: MIT
#include "data/daos/users_dao.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>

#include "core/security/password_hasher.h"
#include "core/utils/text_normalizer.h"
#include "core/utils/uuid.h"
#include "data/daos/dao_rows.h"
#include "data/daos/steps/sql_conditions.h"
#include "data/database/query_watcher.h"
#include "data/tables/table_writes.h"
#include "data/tables/user_areas.h"
#include "data/types/date_time.h"

namespace tarvex {
namespace {

constexpr const char* kNewestFirst = "created_at DESC";

std::optional<User> userById(DatabaseSession& session, const std::string& id) {
  const sqlite::SqlValue args[] = {id};
  return singleRowAs<User>(session.select("SELECT * FROM users WHERE id = ?", args));
}

std::vector<Permission> permissionsOf(DatabaseSession& session, const std::string& userId) {
  const sqlite::SqlValue args[] = {userId};
  return rowsAs<Permission>(session.select("SELECT * FROM permissions WHERE user_id = ?", args));
}

const std::string& usersWithModulesSql() {
  static const std::string sql = "SELECT " + prefixedColumns(usersTableInfo(), "u") + ", " +
                                 prefixedColumns(permissionsTableInfo(), "p") +
                                 " FROM users u LEFT OUTER JOIN permissions p ON p.user_id = u.id"
                                 " ORDER BY u.created_at DESC";
  return sql;
}

// One entry per user in the order of the join (newest first); each joined
// permission adds its module.
std::vector<UserWithModules> usersWithModules(DatabaseSession& session) {
  std::vector<UserWithModules> users;
  std::map<std::string, std::size_t> indexById;
  for (const auto& row : session.select(usersWithModulesSql())) {
    const std::string id = std::get<std::string>(row.at("u.id"));
    auto [entry, added] = indexById.try_emplace(id, users.size());
    if (added) users.push_back({User::fromRow(row, "u"), {}});
    if (sqlite::isNull(row.at("p.id"))) continue;
    users[entry->second].modules.push_back(Permission::fromRow(row, "p").module);
  }
  return users;
}

template <class T>
std::vector<T> withoutRepeats(std::vector<T> items) {
  std::vector<T> unique;
  for (T& item : items) {
    if (std::find(unique.begin(), unique.end(), item) == unique.end()) unique.push_back(std::move(item));
  }
  return unique;
}

// A checked insert inside a job: the write rules, the client defaults, the row.
void insertChecked(DatabaseSession& session, const TableInfo& table, ColumnValues values,
                   const std::function<std::string()>& valuesText) {
  checkIntegrity(table, values, /*inserting=*/true, valuesText);
  addClientDefaults(table, values);
  insertRow(session, table, values);
}

void insertPermissions(DatabaseSession& session, const std::string& userId,
                       const std::vector<TarvexModules>& modules) {
  for (const TarvexModules module : modules) {
    const auto values = PermissionsCompanion::insert(userId, module);
    insertChecked(session, permissionsTableInfo(), values.toColumns(), [&] { return values.toString(); });
  }
}

void replacePermissions(DatabaseSession& session, const std::string& userId,
                        const std::vector<TarvexModules>& modules) {
  const sqlite::SqlValue key[] = {userId};
  deleteRows(session, permissionsTableInfo(), "user_id = ?", key);
  insertPermissions(session, userId, modules);
}

std::optional<DateTime> now() { return DateTime::now(); }

}  // namespace

Task<std::optional<User>> UsersDao::getUserById(std::string id) {
  auto read = db().run({}, [id = std::move(id)](DatabaseSession& session) { return userById(session, id); });
  co_return co_await std::move(read);
}

Task<std::vector<User>> UsersDao::getUsers() {
  auto read = db().users().selectWhere({}, {}, kNewestFirst);
  co_return rowsAs<User>(co_await std::move(read));
}

Stream<std::vector<User>> UsersDao::watchUsers() {
  return watchQuery<std::vector<User>>(db(), {"users"}, [](DatabaseSession& session) {
    return rowsAs<User>(session.select("SELECT * FROM users ORDER BY created_at DESC"));
  });
}

Task<std::vector<User>> UsersDao::searchByName(std::string text) {
  auto read = db().users().selectWhere("lower(name) LIKE ? ESCAPE '\\'", {containsPattern(TextNormalizer::lowerCase(text))}, kNewestFirst);
  co_return rowsAs<User>(co_await std::move(read));
}

Task<bool> UsersDao::hasAdmin() {
  auto read = db().customSelect("SELECT EXISTS(SELECT 1 FROM users WHERE role = ?)",
                                {std::string(enumName(UserRole::admin))});
  const auto rows = co_await std::move(read);
  co_return std::get<std::int64_t>(rows.at(0).at(0)) != 0;
}

Task<bool> UsersDao::hasUsers() {
  auto read = db().customSelect("SELECT COUNT(*) FROM users");
  const auto rows = co_await std::move(read);
  co_return std::get<std::int64_t>(rows.at(0).at(0)) > 0;
}

Task<std::vector<Permission>> UsersDao::getModulesForUser(std::string userId) {
  auto read = db().run({}, [userId = std::move(userId)](DatabaseSession& session) {
    return permissionsOf(session, userId);
  });
  co_return co_await std::move(read);
}

Task<std::vector<Area>> UsersDao::getAreasForUser(std::string userId) {
  auto read = db().customSelect(
      "SELECT a.* FROM areas a INNER JOIN user_areas ua ON ua.area_id = a.id WHERE ua.user_id = ?",
      {std::move(userId)});
  const auto rows = co_await std::move(read);
  co_return rowsAs<Area>(rows);
}

Task<std::vector<UserWithModules>> UsersDao::getUsersWithModules() {
  auto read = db().run({}, usersWithModules);
  co_return co_await std::move(read);
}

Stream<std::vector<UserWithModules>> UsersDao::watchUsersWithModules() {
  return watchQuery<std::vector<UserWithModules>>(db(), {"users", "permissions"}, usersWithModules);
}

Task<std::optional<UserWithModules>> UsersDao::getUserWithModules(std::string userId) {
  auto read = db().run({}, [userId = std::move(userId)](DatabaseSession& session) -> std::optional<UserWithModules> {
    std::optional<User> user = userById(session, userId);
    if (!user) return std::nullopt;
    UserWithModules found{std::move(*user), {}};
    for (const Permission& permission : permissionsOf(session, userId)) found.modules.push_back(permission.module);
    return found;
  });
  co_return co_await std::move(read);
}

Task<std::optional<User>> UsersDao::login(std::string name, std::string password) {
  auto job = [name = std::move(name), password = std::move(password)](DatabaseSession& session) -> std::optional<User> {
    const sqlite::SqlValue args[] = {name};
    auto row = singleRowOrNone(session.select("SELECT * FROM users WHERE name = ?", args));
    if (!row) return std::nullopt;
    User user = User::fromRow(*row);
    if (!PasswordHasher::verify(password, user.password)) return std::nullopt;
    return user;
  };
  auto read = db().run({}, std::move(job));
  co_return co_await std::move(read);
}

Task<bool> UsersDao::verifyPassword(std::string userId, std::string password) {
  auto job = [userId = std::move(userId), password = std::move(password)](DatabaseSession& session) {
    const std::optional<User> user = userById(session, userId);
    return user && PasswordHasher::verify(password, user->password);
  };
  auto read = db().run({}, std::move(job));
  co_return co_await std::move(read);
}

Task<void> UsersDao::changePassword(std::string userId, std::string newPassword) {
  auto job = [userId = std::move(userId), newPassword = std::move(newPassword)](DatabaseSession& session) {
    const UsersCompanion values{.password = PasswordHasher::hash(newPassword), .updatedAt = now()};
    const ColumnValues columns = values.toColumns();
    checkIntegrity(usersTableInfo(), columns, /*inserting=*/false, [&] { return values.toString(); });
    const sqlite::SqlValue key[] = {userId};
    updateRows(session, usersTableInfo(), columns, "id = ?", key);
  };
  auto write = db().run({"users"}, std::move(job));
  co_await std::move(write);
}

Task<std::string> UsersDao::createUser(UsersCompanion values, std::vector<TarvexModules> modules) {
  if (!values.password.present()) throw std::invalid_argument("createUser needs the user's password");
  auto insert = insertUser(std::move(values), std::move(modules), PasswordWrite::hashAlways);
  co_return co_await std::move(insert);
}

Task<std::string> UsersDao::createUserFromSync(UsersCompanion values, std::vector<TarvexModules> modules) {
  if (!values.password.present()) values.password = std::string();
  auto insert = insertUser(std::move(values), std::move(modules), PasswordWrite::asGiven);
  co_return co_await std::move(insert);
}

Task<std::string> UsersDao::insertUser(UsersCompanion values, std::vector<TarvexModules> modules,
                                       PasswordWrite write) {
  if (!values.id.present()) values.id = generateUuid();
  std::string id = values.id.value();
  // Checked here, so that bad input costs no hash and reaches no transaction.
  checkIntegrity(usersTableInfo(), values.toColumns(), /*inserting=*/true, [&] { return values.toString(); });
  auto job = [values = std::move(values), modules = withoutRepeats(std::move(modules)), write](
                 DatabaseSession& session) mutable {
    if (write == PasswordWrite::hashAlways) values.password = PasswordHasher::hash(values.password.value());
    insertRow(session, usersTableInfo(), values.toColumns());
    insertPermissions(session, values.id.value(), modules);
  };
  auto transaction = db().runInTransaction({"users", "permissions"}, std::move(job));
  co_await std::move(transaction);
  co_return id;
}

Task<void> UsersDao::updateUser(UsersCompanion values, std::vector<TarvexModules> modules) {
  auto update = writeUser(std::move(values), std::move(modules), PasswordWrite::hashWhenClear, "updateUser");
  co_await std::move(update);
}

Task<void> UsersDao::updateUserFromSync(UsersCompanion values, std::vector<TarvexModules> modules) {
  auto update = writeUser(std::move(values), std::move(modules), PasswordWrite::asGiven, "updateUserFromSync");
  co_await std::move(update);
}

Task<void> UsersDao::writeUser(UsersCompanion values, std::vector<TarvexModules> modules, PasswordWrite write,
                               const char* operation) {
  if (!values.id.present()) throw std::invalid_argument(std::string(operation) + " needs the user's id");
  const std::string id = values.id.value();
  values.id = ColumnValue<std::string>::absent();
  checkIntegrity(usersTableInfo(), values.toColumns(), /*inserting=*/false, [&] { return values.toString(); });
  auto job = [id, values = std::move(values), modules = withoutRepeats(std::move(modules)), write](
                 DatabaseSession& session) mutable {
    if (write == PasswordWrite::hashWhenClear && values.password.present() &&
        PasswordHasher::isPlaintext(values.password.value())) {
      values.password = PasswordHasher::hash(values.password.value());
    }
    const sqlite::SqlValue key[] = {id};
    const ColumnValues columns = values.toColumns();
    // A value set that gives only the id still names a user whose modules change.
    const bool found = columns.empty() ? !session.select("SELECT 1 FROM users WHERE id = ?", key).empty()
                                       : updateRows(session, usersTableInfo(), columns, "id = ?", key) > 0;
    if (!found) throw Refusal(RefusalKind::userUpdateFailed);
    replacePermissions(session, id, modules);
  };
  auto transaction = db().runInTransaction({"users", "permissions"}, std::move(job));
  co_await std::move(transaction);
}

Task<void> UsersDao::updateAvatarPath(std::string userId, std::optional<std::string> path) {
  auto update = db().users().update(UsersCompanion{.avatarPath = std::move(path), .updatedAt = now()}, "id = ?",
                                    {std::move(userId)});
  co_await std::move(update);
}

Task<void> UsersDao::replaceModules(std::string userId, std::vector<TarvexModules> modules) {
  auto job = [userId = std::move(userId), modules = withoutRepeats(std::move(modules))](DatabaseSession& session) {
    replacePermissions(session, userId, modules);
  };
  auto transaction = db().runInTransaction({"permissions"}, std::move(job));
  co_await std::move(transaction);
}

Task<void> UsersDao::replaceUserAreas(std::string userId, std::vector<std::string> areaIds) {
  auto job = [userId = std::move(userId), areaIds = withoutRepeats(std::move(areaIds))](DatabaseSession& session) {
    const sqlite::SqlValue key[] = {userId};
    deleteRows(session, userAreasTableInfo(), "user_id = ?", key);
    for (const std::string& areaId : areaIds) {
      const auto values = UserAreasCompanion::insert(userId, areaId);
      insertChecked(session, userAreasTableInfo(), values.toColumns(), [&] { return values.toString(); });
    }
  };
  auto transaction = db().runInTransaction({"user_areas"}, std::move(job));
  co_await std::move(transaction);
}

Task<int> UsersDao::deleteUser(std::string userId) {
  // The cascade empties the user's permissions and areas too: their watchers re-run.
  auto remove = db().run({"users", "permissions", "user_areas"}, [userId = std::move(userId)](DatabaseSession& session) {
    const sqlite::SqlValue key[] = {userId};
    return deleteRows(session, usersTableInfo(), "id = ?", key);
  });
  co_return co_await std::move(remove);
}

}  // namespace tarvex
