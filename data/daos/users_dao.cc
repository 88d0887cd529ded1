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
#include "data/daos/dao_rows.h"
#include "data/daos/steps/sql_conditions.h"
#include "data/database/query_watcher.h"
#include "data/tables/table_writes.h"
#include "data/tables/user_areas.h"
#include "data/types/date_time.h"
#include "data/validation/avatar_file_name.h"

namespace tarvex {
namespace {

// Reads and writes user accounts together with their permissions and areas, and checks passwords
// at login. Most operations come as a pair: a Task method that queues a job on the database, and a
// variant ending in On that runs directly on a session the caller already holds. Account writes
// validate and strip repeats first, then meet in insertUserOn or writeUserOn, which store the user
// row before its permissions and areas. Watchers re-run by table name, so a write has its tables
// listed when the job is queued or noted on the session. The Write mode decides how a password is
// stored and which rules apply.
constexpr const char* kUsersNewestFirst = "created_at DESC";

std::optional<User> userById(DatabaseSession& session, const std::string& id) {
  const sqlite::SqlValue args[] = {id};
  return singleRowAs<User>(session.select("SELECT * FROM users WHERE id = ?", args));
}

std::vector<Permission> permissionsOf(DatabaseSession& session, const std::string& userId) {
  const sqlite::SqlValue args[] = {userId};
  return rowsAs<Permission>(session.select("SELECT * FROM permissions WHERE user_id = ?", args));
}

// Builds the join text once and reuses it. The prefixes u and p keep columns that both tables
// have, such as id, apart in the row. The outer join keeps users who have no permission, whose p
// columns then come back null.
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
    // users.size() is the position the user will take if the id is new, so it has to be read
    // before the push below. Rows (A, p1), (A, p2), (B, null) give A index 0 with two modules and
    // B index 1 with none; the second A row finds index 0 again and adds no entry.
    auto [entry, added] = indexById.try_emplace(id, users.size());
    if (added) users.push_back({User::fromRow(row, "u"), {}});
    // A null permission id means the outer join found no match. Reading a module from such a row
    // would have nothing to read, so the user stays with an empty list.
    if (sqlite::isNull(row.at("p.id"))) continue;
    users[entry->second].modules.push_back(Permission::fromRow(row, "p").module);
  }
  return users;
}

// Keeps the first occurrence of each item and the order of the input: a, b, a becomes a, b. The
// search is linear for each item, which suits the short lists of modules and areas passed here and
// needs only equality from T.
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
  // The check sees only what the caller supplied; the defaults are added afterwards and are part
  // of the inserted row but not of the check.
  checkIntegrity(table, values, /*inserting=*/true, valuesText);
  addClientDefaults(table, values, session.stamps());
  insertRow(session, table, values);
}

void insertPermissions(DatabaseSession& session, const std::string& userId,
                       const std::vector<TarvexModules>& modules) {
  for (const TarvexModules module : modules) {
    const auto values = PermissionsCompanion::insert(userId, module);
    insertChecked(session, permissionsTableInfo(), values.toColumns(), [&] { return values.toString(); });
  }
}

// Deletes every permission of the user and inserts the new list, so an empty list leaves the user
// with none. It must run inside a transaction: a failure between the two steps would otherwise
// leave the user without the old or the new permissions. The list must already be free of repeats.
void replacePermissions(DatabaseSession& session, const std::string& userId,
                        const std::vector<TarvexModules>& modules) {
  const sqlite::SqlValue key[] = {userId};
  deleteRows(session, permissionsTableInfo(), "user_id = ?", key);
  insertPermissions(session, userId, modules);
}

// Works like replacePermissions, for the areas, with the same need for a transaction. For a user
// just inserted the delete finds nothing, so insertUserOn can use it as a plain insert.
void replaceAreas(DatabaseSession& session, const std::string& userId, const std::vector<std::string>& areaIds) {
  const sqlite::SqlValue key[] = {userId};
  deleteRows(session, userAreasTableInfo(), "user_id = ?", key);
  for (const std::string& areaId : areaIds) {
    const auto values = UserAreasCompanion::insert(userId, areaId);
    insertChecked(session, userAreasTableInfo(), values.toColumns(), [&] { return values.toString(); });
  }
}

const std::string& adminName() {
  static const std::string name(enumName(UserRole::admin));
  return name;
}

bool hasAdministrator(DatabaseSession& session) {
  const sqlite::SqlValue args[] = {adminName()};
  return !session.select("SELECT 1 FROM users WHERE role = ? LIMIT 1", args).empty();
}

bool isAdministrator(DatabaseSession& session, const std::string& userId) {
  const sqlite::SqlValue args[] = {userId, adminName()};
  return !session.select("SELECT 1 FROM users WHERE id = ? AND role = ?", args).empty();
}

// Inside the job that would make `userId` stop being an administrator.
void keepAnotherAdministrator(DatabaseSession& session, const std::string& userId) {
  // Someone who is not an administrator, or an id that does not exist, can change freely, since
  // the number of administrators stays the same. With administrators A and B, demoting A passes
  // because B is found; demoting B afterwards finds no other and is refused. The check has to come
  // before the write and in the same transaction, or two such changes could each count on the
  // other's administrator.
  if (!isAdministrator(session, userId)) return;
  const sqlite::SqlValue args[] = {adminName(), userId};
  if (session.select("SELECT 1 FROM users WHERE role = ? AND id <> ? LIMIT 1", args).empty()) {
    throw Refusal(RefusalKind::lastAdministrator);
  }
}

// Expects text that is already in stored form and does no hashing. It also stamps updated_at. An
// id that matches no user updates no row and raises nothing here, and the users table is left for
// the caller to announce to watchers.
void storePassword(DatabaseSession& session, const std::string& userId, std::string stored) {
  const UsersCompanion values{.password = std::move(stored), .updatedAt = session.stamps().now()};
  const ColumnValues columns = values.toColumns();
  checkIntegrity(usersTableInfo(), columns, /*inserting=*/false, [&] { return values.toString(); });
  const sqlite::SqlValue key[] = {userId};
  updateRows(session, usersTableInfo(), columns, "id = ?", key);
}

void requirePassword(const std::string& password) {
  if (password.empty()) throw Refusal(RefusalKind::emptyPassword);
}

// The rules of a value set written by this device's own user administration.
void checkUserValues(const UsersCompanion& values) {
  // Absent and empty are different cases: a value set without a password leaves the password alone
  // and passes, while one that gives an empty password is refused.
  if (values.password.present()) requirePassword(values.password.value());
  // The middle test lets a present but null avatar through, which is how an avatar is cleared;
  // only an actual name is examined.
  if (values.avatarPath.present() && values.avatarPath.value() && !isAvatarFileName(*values.avatarPath.value())) {
    throw std::invalid_argument("An avatar is a bare file name inside the avatars folder");
  }
}

}  // namespace

// The text a write stores in `users.password`: always hashed by this device's
// own administration, copied by the replica, and from another terminal hashed
// unless it already is a stored form. The empty text (never verifying) stays.
std::string UsersDao::storedFormOf(const std::string& password, Write write) {
  switch (write) {
    case Write::checked: return PasswordHasher::hash(password);
    case Write::asStored: return password;
    case Write::fromSync:
      // Text that is already hashed must not be hashed again, or the password behind it would no
      // longer verify. Empty text is passed through, since hashing it would turn it into a form
      // that an empty password could match.
      return !password.empty() && PasswordHasher::isPlaintext(password) ? PasswordHasher::hash(password) : password;
  }
  return password;
}

std::optional<User> UsersDao::getUserByIdOn(DatabaseSession& session, const std::string& id) {
  return userById(session, id);
}

Task<std::optional<User>> UsersDao::getUserById(std::string id) { return runForKey(std::move(id), userById); }

Task<std::vector<User>> UsersDao::getUsers() {
  auto read = db().users().selectWhere({}, {}, kUsersNewestFirst);
  co_return rowsAs<User>(co_await std::move(read));
}

// Only the users table is named, because the query reads nothing else; a change to permissions
// alone does not re-run it.
Stream<std::vector<User>> UsersDao::watchUsers() {
  return watchQuery<std::vector<User>>(db(), {"users"}, allUsersOn);
}

std::vector<User> UsersDao::allUsersOn(DatabaseSession& session) {
  return rowsAs<User>(session.select("SELECT * FROM users ORDER BY created_at DESC"));
}

std::vector<User> UsersDao::searchByNameOn(DatabaseSession& session, const std::string& text) {
  // The text is folded to lower case to match lower(name) in the query. The ESCAPE clause makes
  // the backslash the escape character, so the pattern built here has to follow that same
  // convention.
  const sqlite::SqlValue args[] = {containsPattern(TextNormalizer::lowerCase(text))};
  return rowsAs<User>(
      session.select("SELECT * FROM users WHERE lower(name) LIKE ? ESCAPE '\\' ORDER BY created_at DESC", args));
}

Task<std::vector<User>> UsersDao::searchByName(std::string text) { return runForKey(std::move(text), searchByNameOn); }

bool UsersDao::hasAdminOn(DatabaseSession& session) { return hasAdministrator(session); }

Task<bool> UsersDao::hasAdmin() {
  auto read = db().run({}, hasAdminOn);
  co_return co_await std::move(read);
}

bool UsersDao::hasUsersOn(DatabaseSession& session) { return !session.select("SELECT 1 FROM users LIMIT 1").empty(); }

Task<bool> UsersDao::hasUsers() {
  auto read = db().run({}, hasUsersOn);
  co_return co_await std::move(read);
}

std::vector<Permission> UsersDao::getModulesForUserOn(DatabaseSession& session, const std::string& userId) {
  return permissionsOf(session, userId);
}

Task<std::vector<Permission>> UsersDao::getModulesForUser(std::string userId) {
  return runForKey(std::move(userId), getModulesForUserOn);
}

std::vector<Area> UsersDao::getAreasForUserOn(DatabaseSession& session, const std::string& userId) {
  const sqlite::SqlValue args[] = {userId};
  return rowsAs<Area>(session.select(
      "SELECT a.* FROM areas a INNER JOIN user_areas ua ON ua.area_id = a.id WHERE ua.user_id = ?", args));
}

Task<std::vector<Area>> UsersDao::getAreasForUser(std::string userId) {
  return runForKey(std::move(userId), getAreasForUserOn);
}

std::vector<UserWithModules> UsersDao::getUsersWithModulesOn(DatabaseSession& session) {
  return usersWithModules(session);
}

Task<std::vector<UserWithModules>> UsersDao::getUsersWithModules() {
  auto read = db().run({}, getUsersWithModulesOn);
  co_return co_await std::move(read);
}

// The join reads two tables, so both are named: a module added or removed must re-run the watch
// even when no user row changes.
Stream<std::vector<UserWithModules>> UsersDao::watchUsersWithModules() {
  return watchQuery<std::vector<UserWithModules>>(db(), {"users", "permissions"}, getUsersWithModulesOn);
}

// Reads the user and then the permissions with two statements instead of the join. An unknown id
// gives no result, while a known user without permissions gives one with an empty module list.
std::optional<UserWithModules> UsersDao::selectUserWithModules(DatabaseSession& session, const std::string& userId) {
  std::optional<User> user = userById(session, userId);
  if (!user) return std::nullopt;
  UserWithModules found{std::move(*user), {}};
  for (const Permission& permission : permissionsOf(session, userId)) found.modules.push_back(permission.module);
  return found;
}

Task<std::optional<UserWithModules>> UsersDao::getUserWithModules(std::string userId) {
  return runForKey(std::move(userId), selectUserWithModules);
}

// An unknown name and a wrong password both return no user, so the caller cannot tell them apart.
// The name is compared as given, without the case folding of searchByNameOn. A successful login
// may also write: the plain password is at hand only now, so this is the moment to renew a stored
// form that needsRehash reports.
std::optional<User> UsersDao::loginOn(DatabaseSession& session, const std::string& name, const std::string& password) {
  const sqlite::SqlValue args[] = {name};
  auto row = singleRowOrNone(session.select("SELECT * FROM users WHERE name = ?", args));
  if (!row) return std::nullopt;
  User user = User::fromRow(*row);
  if (!PasswordHasher::verify(password, user.password)) return std::nullopt;
  if (PasswordHasher::needsRehash(user.password)) {
    std::string rehashed = PasswordHasher::hash(password);
    // Only over the text that verified: a change made meanwhile wins.
    const sqlite::SqlValue update[] = {rehashed, user.id, user.password};
    // The count tells whether the stored text was still the one just verified. If it had changed,
    // no row matches, no watcher is told and the returned user keeps the text that was read; the
    // login still succeeds. updated_at is left as it was.
    if (session.execute("UPDATE users SET password = ? WHERE id = ? AND password = ?", update) > 0) {
      session.noteWrites({"users"});
      user.password = std::move(rehashed);
    }
  }
  return user;
}

Task<std::optional<User>> UsersDao::login(std::string name, std::string password) {
  auto job = [name = std::move(name), password = std::move(password)](DatabaseSession& session) {
    return loginOn(session, name, password);
  };
  // No table is listed, because most logins only read; loginOn notes the users table itself when
  // it has stored a new hash.
  auto read = db().run({}, std::move(job));
  co_return co_await std::move(read);
}

bool UsersDao::verifyPasswordOn(DatabaseSession& session, const std::string& userId, const std::string& password) {
  const std::optional<User> user = userById(session, userId);
  // An unknown user gives false, the same answer as a wrong password.
  return user && PasswordHasher::verify(password, user->password);
}

Task<bool> UsersDao::verifyPassword(std::string userId, std::string password) {
  auto job = [userId = std::move(userId), password = std::move(password)](DatabaseSession& session) {
    return verifyPasswordOn(session, userId, password);
  };
  auto read = db().run({}, std::move(job));
  co_return co_await std::move(read);
}

// For a caller that already holds a session. It replaces the password without asking for the
// current one; changeOwnPasswordOn is the variant that does.
void UsersDao::changePasswordOn(DatabaseSession& session, const std::string& userId, const std::string& newPassword) {
  requirePassword(newPassword);
  storePassword(session, userId, PasswordHasher::hash(newPassword));
  session.noteWrites({"users"});
}

Task<void> UsersDao::changePassword(std::string userId, std::string newPassword) {
  // Checked before the job is queued, so an empty password costs neither a hash nor a turn on the
  // database. The hash itself is computed inside the job.
  requirePassword(newPassword);
  auto job = [userId = std::move(userId), newPassword = std::move(newPassword)](DatabaseSession& session) {
    storePassword(session, userId, PasswordHasher::hash(newPassword));
  };
  auto write = db().run({"users"}, std::move(job));
  co_await std::move(write);
}

Task<bool> UsersDao::changeOwnPassword(std::string userId, std::string currentPassword, std::string newPassword) {
  requirePassword(newPassword);
  auto job = [userId = std::move(userId), currentPassword = std::move(currentPassword),
              newPassword = std::move(newPassword)](DatabaseSession& session) {
    return changeOwnPasswordOn(session, userId, currentPassword, newPassword);
  };
  // Reading the current password and storing the new one share a transaction, so the text that was
  // verified is the text that is replaced. The table list is empty because a wrong current
  // password writes nothing; the job notes the users table only on success.
  auto write = db().runInTransaction({}, std::move(job));
  co_return co_await std::move(write);
}

bool UsersDao::changeOwnPasswordOn(DatabaseSession& session, const std::string& userId,
                                   const std::string& currentPassword, const std::string& newPassword) {
  // Repeated here for callers that come with their own session and skip the Task method.
  requirePassword(newPassword);
  const std::optional<User> user = userById(session, userId);
  if (!user || !PasswordHasher::verify(currentPassword, user->password)) return false;
  storePassword(session, userId, PasswordHasher::hash(newPassword));
  session.noteWrites({"users"});
  return true;
}

Task<std::string> UsersDao::createUser(UsersCompanion values, std::vector<TarvexModules> modules,
                                       std::vector<std::string> areaIds, Creation creation) {
  if (!values.password.present()) throw std::invalid_argument("createUser needs the user's password");
  checkUserValues(values);
  auto insert = insertUser(std::move(values), std::move(modules), std::move(areaIds), creation, Write::checked);
  co_return co_await std::move(insert);
}

std::string UsersDao::createUserOn(DatabaseSession& session, UsersCompanion values, std::vector<TarvexModules> modules,
                                   std::vector<std::string> areaIds, Creation creation) {
  if (!values.password.present()) throw std::invalid_argument("createUser needs the user's password");
  checkUserValues(values);
  if (!values.id.present()) values.id = session.stamps().newId();
  // The id is copied out before values is moved into the insert below, as it is also the return
  // value.
  std::string id = values.id.value();
  // Runs after the id is filled in, so the check covers it, and before insertUserOn, so bad input
  // costs no hash.
  checkIntegrity(usersTableInfo(), values.toColumns(), /*inserting=*/true, [&] { return values.toString(); });
  insertUserOn(session, std::move(values), withoutRepeats(std::move(modules)), withoutRepeats(std::move(areaIds)),
               creation, Write::checked);
  session.noteWrites({"users", "permissions", "user_areas"});
  return id;
}

Task<std::string> UsersDao::createUserAsStored(UsersCompanion values, std::vector<TarvexModules> modules) {
  // A copied user may come without a password. It is stored with the empty text, so the account
  // exists but no login succeeds. checkUserValues is not called on this path, since its rule
  // against empty passwords would refuse such a user.
  if (!values.password.present()) values.password = std::string();
  auto insert = insertUser(std::move(values), std::move(modules), {}, Creation::any, Write::asStored);
  co_return co_await std::move(insert);
}

std::string UsersDao::createUserAsStoredOn(DatabaseSession& session, UsersCompanion values,
                                           std::vector<TarvexModules> modules) {
  if (!values.id.present()) values.id = session.stamps().newId();
  if (!values.password.present()) values.password = std::string();
  checkIntegrity(usersTableInfo(), values.toColumns(), /*inserting=*/true, [&] { return values.toString(); });
  std::string id = values.id.value();
  insertUserOn(session, std::move(values), withoutRepeats(std::move(modules)), {}, Creation::any, Write::asStored);
  session.noteWrites({"users", "permissions", "user_areas"});
  return id;
}

void UsersDao::updateUserAsStoredOn(DatabaseSession& session, UsersCompanion values,
                                    std::vector<TarvexModules> modules) {
  if (!values.id.present()) throw std::invalid_argument("updateUserAsStored needs the user's id");
  const std::string id = values.id.value();
  // The id serves as the key of the update and must not also be a column to set. Once it is taken
  // out, a value set that held nothing else has no columns left, a case writeUserOn handles
  // separately.
  values.id = ColumnValue<std::string>::absent();
  checkIntegrity(usersTableInfo(), values.toColumns(), /*inserting=*/false, [&] { return values.toString(); });
  writeUserOn(session, id, std::move(values), withoutRepeats(std::move(modules)), std::nullopt, Write::asStored);
  session.noteWrites({"users", "permissions", "user_areas"});
}

Task<std::string> UsersDao::insertUser(UsersCompanion values, std::vector<TarvexModules> modules,
                                       std::vector<std::string> areaIds, Creation creation, Write write) {
  // The id is made before the job is queued so that it can be returned once the transaction is
  // done.
  if (!values.id.present()) values.id = db().stamps().newId();
  std::string id = values.id.value();
  // Checked here, so that bad input costs no hash and reaches no transaction.
  checkIntegrity(usersTableInfo(), values.toColumns(), /*inserting=*/true, [&] { return values.toString(); });
  auto job = [values = std::move(values), modules = withoutRepeats(std::move(modules)),
              areaIds = withoutRepeats(std::move(areaIds)), creation, write](DatabaseSession& session) {
    insertUserOn(session, values, modules, areaIds, creation, write);
  };
  auto transaction = db().runInTransaction({"users", "permissions", "user_areas"}, std::move(job));
  co_await std::move(transaction);
  co_return id;
}

Task<void> UsersDao::updateUser(UsersCompanion values, std::vector<TarvexModules> modules) {
  // Passing no area list leaves the user's areas untouched, whereas updateUserWithAreas with an
  // empty list removes them all. The module list has no such distinction: it always replaces what
  // was stored, so an empty one takes away every module.
  auto update = writeUser(std::move(values), std::move(modules), std::nullopt, Write::checked, "updateUser");
  co_await std::move(update);
}

Task<void> UsersDao::updateUserWithAreas(UsersCompanion values, std::vector<TarvexModules> modules,
                                         std::vector<std::string> areaIds) {
  auto update = writeUser(std::move(values), std::move(modules), std::move(areaIds), Write::checked,
                          "updateUserWithAreas");
  co_await std::move(update);
}

void UsersDao::updateUserOn(DatabaseSession& session, UsersCompanion values, std::vector<TarvexModules> modules,
                            std::optional<std::vector<std::string>> areaIds) {
  if (!values.id.present()) throw std::invalid_argument("updateUser needs the user's id");
  const std::string id = values.id.value();
  values.id = ColumnValue<std::string>::absent();
  checkUserValues(values);
  checkIntegrity(usersTableInfo(), values.toColumns(), /*inserting=*/false, [&] { return values.toString(); });
  if (areaIds) areaIds = withoutRepeats(std::move(*areaIds));
  writeUserOn(session, id, values, withoutRepeats(std::move(modules)), areaIds, Write::checked);
  session.noteWrites({"users", "permissions", "user_areas"});
}

Task<void> UsersDao::updateUserAsStored(UsersCompanion values, std::vector<TarvexModules> modules) {
  auto update = writeUser(std::move(values), std::move(modules), std::nullopt, Write::asStored, "updateUserAsStored");
  co_await std::move(update);
}

// Shared path of the queued updates. It separates the id from the values, validates outside the
// transaction and hands clean lists to writeUserOn. The operation name is used only in the error
// for a missing id.
Task<void> UsersDao::writeUser(UsersCompanion values, std::vector<TarvexModules> modules,
                               std::optional<std::vector<std::string>> areaIds, Write write, const char* operation) {
  if (!values.id.present()) throw std::invalid_argument(std::string(operation) + " needs the user's id");
  const std::string id = values.id.value();
  values.id = ColumnValue<std::string>::absent();
  // Values written as stored skip these rules, so a copy may carry an empty password.
  if (write == Write::checked) checkUserValues(values);
  checkIntegrity(usersTableInfo(), values.toColumns(), /*inserting=*/false, [&] { return values.toString(); });
  if (areaIds) areaIds = withoutRepeats(std::move(*areaIds));
  auto job = [id, values = std::move(values), modules = withoutRepeats(std::move(modules)),
              areaIds = std::move(areaIds), write](DatabaseSession& session) {
    writeUserOn(session, id, values, modules, areaIds, write);
  };
  auto transaction = db().runInTransaction({"users", "permissions", "user_areas"}, std::move(job));
  co_await std::move(transaction);
}

void UsersDao::insertUserOn(DatabaseSession& session, UsersCompanion values,
                            const std::vector<TarvexModules>& modules, const std::vector<std::string>& areaIds,
                            Creation creation, Write write) {
  // Tested inside the transaction of the insert, so two creations that both expect no
  // administrator cannot both pass. It also comes before the hash, which a refused creation then
  // does not pay for.
  if (creation == Creation::whileNoAdministrator && hasAdministrator(session)) {
    throw Refusal(RefusalKind::administratorExists);
  }
  values.password = storedFormOf(values.password.value(), write);
  // Only a missing creation time is filled in; a copied user keeps the one it came with, and with
  // it its place in the newest-first order.
  if (!values.createdAt.present()) values.createdAt = session.stamps().now();
  // The user row goes in first because the permission and area rows refer to its id.
  insertRow(session, usersTableInfo(), values.toColumns());
  insertPermissions(session, values.id.value(), modules);
  replaceAreas(session, values.id.value(), areaIds);
}

void UsersDao::writeUserOn(DatabaseSession& session, const std::string& id, UsersCompanion values,
                           const std::vector<TarvexModules>& modules,
                           const std::optional<std::vector<std::string>>& areaIds, Write write) {
  if (write != Write::asStored) {
    // Only a value set that gives a role other than admin can demote someone, so other updates
    // skip the queries. An update from sync is guarded as well; a copy written as stored is not,
    // and takes over the roles as they are.
    if (values.role.present() && values.role.value() != UserRole::admin) keepAnotherAdministrator(session, id);
  }
  if (values.password.present()) values.password = storedFormOf(values.password.value(), write);
  const sqlite::SqlValue key[] = {id};
  const ColumnValues columns = values.toColumns();
  // A value set that gives only the id still names a user whose modules change.
  const bool found = columns.empty() ? !session.select("SELECT 1 FROM users WHERE id = ?", key).empty()
                                     : updateRows(session, usersTableInfo(), columns, "id = ?", key) > 0;
  // An update that matched no row ends here, before any permission or area is written for a user
  // who does not exist.
  if (!found) throw Refusal(RefusalKind::userUpdateFailed);
  replacePermissions(session, id, modules);
  if (areaIds) replaceAreas(session, id, *areaIds);
}

void UsersDao::createUserFromSyncOn(DatabaseSession& session, UsersCompanion values,
                                    std::vector<TarvexModules> modules) {
  if (!values.id.present()) values.id = session.stamps().newId();
  // The order matters: a password given as empty text is refused here, while a missing one passes
  // and becomes empty text only afterwards. Filling it in first would make every user without a
  // password fail.
  checkUserValues(values);
  // The empty text is the stored form that never verifies.
  if (!values.password.present()) values.password = std::string();
  checkIntegrity(usersTableInfo(), values.toColumns(), /*inserting=*/true, [&] { return values.toString(); });
  // Write::fromSync hashes a password that arrives as plain text and keeps one already in stored
  // form. No write is noted on the session here, so naming the changed tables is up to the caller.
  insertUserOn(session, std::move(values), withoutRepeats(std::move(modules)), {}, Creation::any, Write::fromSync);
}

void UsersDao::updateUserFromSyncOn(DatabaseSession& session, UsersCompanion values,
                                    std::vector<TarvexModules> modules) {
  if (!values.id.present()) throw std::invalid_argument("updateUserFromSync needs the user's id");
  const std::string id = values.id.value();
  values.id = ColumnValue<std::string>::absent();
  checkUserValues(values);
  checkIntegrity(usersTableInfo(), values.toColumns(), /*inserting=*/false, [&] { return values.toString(); });
  writeUserOn(session, id, std::move(values), withoutRepeats(std::move(modules)), std::nullopt, Write::fromSync);
}

// Returns the number of users removed, so an unknown id gives 0 and no error. The last
// administrator is refused before anything is deleted. As the deletion is not noted here, the
// caller names the tables, as deleteUser does.
int UsersDao::deleteUserOn(DatabaseSession& session, const std::string& userId) {
  keepAnotherAdministrator(session, userId);
  const sqlite::SqlValue key[] = {userId};
  return deleteRows(session, usersTableInfo(), "id = ?", key);
}

Task<void> UsersDao::updateAvatarPath(std::string userId, std::optional<std::string> path) {
  if (path && !isAvatarFileName(*path)) throw std::invalid_argument("An avatar is a bare file name inside the avatars folder");
  auto update = db().users().update(
      UsersCompanion{.avatarPath = std::move(path), .updatedAt = db().stamps().now()}, "id = ?", {std::move(userId)});
  co_await std::move(update);
}

void UsersDao::updateAvatarPathOn(DatabaseSession& session, const std::string& userId,
                                  const std::optional<std::string>& path) {
  // Having no path skips the name check, so an avatar can be taken away as well as set.
  if (path && !isAvatarFileName(*path)) throw std::invalid_argument("An avatar is a bare file name inside the avatars folder");
  const UsersCompanion values{.avatarPath = path, .updatedAt = session.stamps().now()};
  const ColumnValues columns = values.toColumns();
  checkIntegrity(usersTableInfo(), columns, /*inserting=*/false, [&] { return values.toString(); });
  const sqlite::SqlValue key[] = {userId};
  updateRows(session, usersTableInfo(), columns, "id = ?", key);
  session.noteWrites({"users"});
}

Task<void> UsersDao::replaceModules(std::string userId, std::vector<TarvexModules> modules) {
  // Repeats are dropped while the job is being built, because replacePermissions inserts the list
  // exactly as it gets it. Delete and inserts then share one transaction.
  auto job = [userId = std::move(userId), modules = withoutRepeats(std::move(modules))](DatabaseSession& session) {
    replacePermissions(session, userId, modules);
  };
  auto transaction = db().runInTransaction({"permissions"}, std::move(job));
  co_await std::move(transaction);
}

Task<void> UsersDao::replaceUserAreas(std::string userId, std::vector<std::string> areaIds) {
  auto job = [userId = std::move(userId), areaIds = std::move(areaIds)](DatabaseSession& session) {
    replaceUserAreasOn(session, userId, areaIds);
  };
  auto transaction = db().runInTransaction({"user_areas"}, std::move(job));
  co_await std::move(transaction);
}

void UsersDao::replaceModulesOn(DatabaseSession& session, const std::string& userId,
                                const std::vector<TarvexModules>& modules) {
  replacePermissions(session, userId, withoutRepeats(modules));
  session.noteWrites({"permissions"});
}

// Strips repeats itself, so replaceUserAreas can pass its list on unchanged. A caller with its own
// session should have a transaction open, since the old areas are deleted before the new ones go
// in.
void UsersDao::replaceUserAreasOn(DatabaseSession& session, const std::string& userId,
                                  const std::vector<std::string>& areaIds) {
  replaceAreas(session, userId, withoutRepeats(areaIds));
  session.noteWrites({"user_areas"});
}

Task<int> UsersDao::deleteUser(std::string userId) {
  // The cascade empties the user's permissions and areas too: their watchers re-run.
  auto job = [userId = std::move(userId)](DatabaseSession& session) { return deleteUserOn(session, userId); };
  auto remove = db().runInTransaction({"users", "permissions", "user_areas"}, std::move(job));
  co_return co_await std::move(remove);
}

}  // namespace tarvex
