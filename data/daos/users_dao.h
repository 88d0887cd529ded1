// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/streams/stream.h"
#include "data/daos/dao.h"
#include "data/enums/tarvex_modules.h"
#include "data/tables/areas.h"
#include "data/tables/permissions.h"
#include "data/tables/users.h"

namespace tarvex {

/// A user with the modules of its permission rows, in the order the database returned them.
struct UserWithModules {
  User user;
  std::vector<TarvexModules> modules;

  bool operator==(const UserWithModules&) const = default;
};

/// @brief The users, their permissions and areas, and signing in. Reached as `AppDatabase::usersDao()`.
///
/// `users.password` holds the stored form of PasswordHasher ("pbkdf2:..." or
/// the older "sha256:..."), or the empty text for a user that sync created
/// without one, which never signs in. Reads answer whole rows, stored password
/// included. Hashing and verifying run on the database worker inside the
/// operation's one job. Neither a password nor a hash reaches an error text:
/// failed writes of the password column report their SQL without values.
/// Database and validation errors pass through unchanged.
class UsersDao : public Dao {
 public:
  using Dao::Dao;

  Task<std::optional<User>> getUserById(std::string id);
  /// All users, newest first (by created_at).
  Task<std::vector<User>> getUsers();
  Stream<std::vector<User>> watchUsers();
  /// Users whose lower-cased name contains the lower-cased text ("%" and "_"
  /// only themselves; the database folds ASCII letters only), newest first.
  Task<std::vector<User>> searchByName(std::string text);
  /// True when some user has the role admin.
  Task<bool> hasAdmin();
  Task<bool> hasUsers();

  /// The user's permission rows, unsorted.
  Task<std::vector<Permission>> getModulesForUser(std::string userId);
  /// The areas linked to the user, unsorted.
  Task<std::vector<Area>> getAreasForUser(std::string userId);
  /// Every user once, newest first, each with its modules (none: an empty list).
  Task<std::vector<UserWithModules>> getUsersWithModules();
  /// The same list, re-emitted after every committed change of users or permissions.
  Stream<std::vector<UserWithModules>> watchUsersWithModules();
  Task<std::optional<UserWithModules>> getUserWithModules(std::string userId);

  /// The user whose name equals `name` exactly (case counts, nothing is
  /// trimmed) when the password verifies; none otherwise, also for an
  /// unknown name. Writes nothing.
  Task<std::optional<User>> login(std::string name, std::string password);
  /// False for an unknown id, else whether the password verifies.
  Task<bool> verifyPassword(std::string userId, std::string password);
  /// Stores the hash of the new password and stamps updated_at; an unknown id changes nothing.
  Task<void> changePassword(std::string userId, std::string newPassword);

  /// Inserts the user (its given id, else a new one) with its password hashed
  /// and one permission per distinct module, in one transaction; the id.
  /// @throw std::invalid_argument, before anything runs, when no password is given.
  Task<std::string> createUser(UsersCompanion values, std::vector<TarvexModules> modules);
  /// As createUser for a row made elsewhere: the password is stored as given
  /// (the empty text when absent).
  Task<std::string> createUserFromSync(UsersCompanion values, std::vector<TarvexModules> modules);
  /// Writes the given columns of the user with the value set's id and replaces
  /// its modules (an empty list removes them all), in one transaction. A clear
  /// password is stored hashed; one already in a stored form is written as it is.
  /// @throw std::invalid_argument when the id is absent; Refusal
  ///        "User update failed" when no user has it (nothing changes).
  Task<void> updateUser(UsersCompanion values, std::vector<TarvexModules> modules);
  /// As updateUser for a row made elsewhere: a given password is written as it is.
  Task<void> updateUserFromSync(UsersCompanion values, std::vector<TarvexModules> modules);
  /// Sets (none: clears) the avatar path and stamps updated_at.
  Task<void> updateAvatarPath(std::string userId, std::optional<std::string> path);

  /// Replaces the user's permissions by one row per distinct module, in one transaction.
  Task<void> replaceModules(std::string userId, std::vector<TarvexModules> modules);
  /// Replaces the user's areas by one row per distinct area id, in one
  /// transaction; an unknown area fails on its foreign key and keeps the old ones.
  Task<void> replaceUserAreas(std::string userId, std::vector<std::string> areaIds);

  /// Deletes the user (its permissions and areas by cascade); the rows deleted.
  /// A user still named by rows that do not cascade fails on the foreign key.
  Task<int> deleteUser(std::string userId);

 private:
  /// What a create or an update does with the value set's password.
  enum class PasswordWrite { hashAlways, hashWhenClear, asGiven };
  Task<std::string> insertUser(UsersCompanion values, std::vector<TarvexModules> modules, PasswordWrite write);
  Task<void> writeUser(UsersCompanion values, std::vector<TarvexModules> modules, PasswordWrite write,
                       const char* operation);
};

}  // namespace tarvex
