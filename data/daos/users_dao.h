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

class DatabaseSession;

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
  static std::optional<User> getUserByIdOn(DatabaseSession& session, const std::string& id);
  /// All users, newest first (by created_at).
  Task<std::vector<User>> getUsers();
  Stream<std::vector<User>> watchUsers();
  /// The read of watchUsers, worker-side.
  static std::vector<User> allUsersOn(DatabaseSession& session);
  /// Users whose lower-cased name contains the lower-cased text ("%" and "_"
  /// only themselves; the database folds ASCII letters only), newest first.
  Task<std::vector<User>> searchByName(std::string text);
  static std::vector<User> searchByNameOn(DatabaseSession& session, const std::string& text);
  /// True when some user has the role admin.
  Task<bool> hasAdmin();
  static bool hasAdminOn(DatabaseSession& session);
  Task<bool> hasUsers();
  static bool hasUsersOn(DatabaseSession& session);

  /// The user's permission rows, unsorted.
  Task<std::vector<Permission>> getModulesForUser(std::string userId);
  static std::vector<Permission> getModulesForUserOn(DatabaseSession& session, const std::string& userId);
  /// The areas linked to the user, unsorted.
  Task<std::vector<Area>> getAreasForUser(std::string userId);
  static std::vector<Area> getAreasForUserOn(DatabaseSession& session, const std::string& userId);
  /// Every user once, newest first, each with its modules (none: an empty list).
  Task<std::vector<UserWithModules>> getUsersWithModules();
  /// The read of getUsersWithModules and watchUsersWithModules, worker-side.
  static std::vector<UserWithModules> getUsersWithModulesOn(DatabaseSession& session);
  /// The same list, re-emitted after every committed change of users or permissions.
  Stream<std::vector<UserWithModules>> watchUsersWithModules();
  Task<std::optional<UserWithModules>> getUserWithModules(std::string userId);
  /// getUserWithModules' worker-side form, for a job that must judge the
  /// user as the database has it inside its own transaction.
  static std::optional<UserWithModules> selectUserWithModules(DatabaseSession& session, const std::string& userId);

  /// The user whose name equals `name` exactly (case counts, nothing is
  /// trimmed) when the password verifies; none otherwise, also for an
  /// unknown name. A password stored in the older "sha256:" form is replaced,
  /// in the same job, by the current form of the password that verified.
  Task<std::optional<User>> login(std::string name, std::string password);
  /// login's worker-side form, for a job that signs in among other work.
  static std::optional<User> loginOn(DatabaseSession& session, const std::string& name, const std::string& password);
  /// False for an unknown id, else whether the password verifies.
  Task<bool> verifyPassword(std::string userId, std::string password);
  static bool verifyPasswordOn(DatabaseSession& session, const std::string& userId, const std::string& password);
  /// Stores the hash of the new password and stamps updated_at; an unknown id changes nothing.
  /// @throw Refusal emptyPassword for an empty password.
  Task<void> changePassword(std::string userId, std::string newPassword);
  /// changePassword's worker-side form; it notes the tables it writes.
  static void changePasswordOn(DatabaseSession& session, const std::string& userId, const std::string& newPassword);
  /// One's own password: the current one is checked and the new one stored in
  /// one job. False, with nothing written, when the user is unknown or the
  /// current password does not verify.
  /// @throw Refusal emptyPassword for an empty new password.
  Task<bool> changeOwnPassword(std::string userId, std::string currentPassword, std::string newPassword);
  /// changeOwnPassword's worker-side form, for a job that must check and
  /// store in the same transaction; it notes the tables it writes.
  static bool changeOwnPasswordOn(DatabaseSession& session, const std::string& userId,
                                  const std::string& currentPassword, const std::string& newPassword);

  /// Who may be created.
  enum class Creation {
    any,
    /// The first administrator's set-up: refused once any administrator exists.
    whileNoAdministrator,
  };
  /// Inserts the user (its given id, else a new one) with its password hashed
  /// (always, whatever it looks like), one permission per distinct module and
  /// one area link per distinct area id, in one transaction; the id.
  /// @throw std::invalid_argument, before anything runs, when no password is
  ///        given or the avatar is not a bare file name;
  ///        Refusal emptyPassword for an empty password;
  ///        Refusal administratorExists (nothing written) under
  ///        Creation::whileNoAdministrator when an administrator exists.
  Task<std::string> createUser(UsersCompanion values, std::vector<TarvexModules> modules,
                               std::vector<std::string> areaIds = {}, Creation creation = Creation::any);
  /// createUser's worker-side form, with the same rules, for a job that
  /// creates a user among other writes; it notes the tables it writes.
  static std::string createUserOn(DatabaseSession& session, UsersCompanion values, std::vector<TarvexModules> modules,
                                  std::vector<std::string> areaIds = {}, Creation creation = Creation::any);
  /// Writes the given columns of the user with the value set's id and replaces
  /// its modules (an empty list removes them all), in one transaction. A given
  /// password is always stored hashed, whatever it looks like.
  /// @throw std::invalid_argument when the id is absent or the avatar is not a
  ///        bare file name; Refusal "User update failed" when no user has it;
  ///        Refusal emptyPassword for an empty password; Refusal
  ///        lastAdministrator when the change of role would leave no
  ///        administrator. Nothing changes when it throws.
  Task<void> updateUser(UsersCompanion values, std::vector<TarvexModules> modules);
  /// As updateUser, and the user's areas replaced by `areaIds` (an empty list
  /// removes them all) in the same transaction: all of it or nothing.
  Task<void> updateUserWithAreas(UsersCompanion values, std::vector<TarvexModules> modules,
                                 std::vector<std::string> areaIds);
  /// The two's worker-side form, with the same rules, for a job that updates
  /// a user among other writes (the areas replaced when given); it notes the
  /// tables it writes.
  static void updateUserOn(DatabaseSession& session, UsersCompanion values, std::vector<TarvexModules> modules,
                           std::optional<std::vector<std::string>> areaIds = std::nullopt);

  /// For the replica and the backup restore only, which copy rows made
  /// elsewhere: as createUser without its rules, the password stored exactly
  /// as given (a stored form; the empty text when absent).
  Task<std::string> createUserAsStored(UsersCompanion values, std::vector<TarvexModules> modules);
  /// For the replica and the backup restore only: as updateUser without its
  /// rules, a given password written exactly as given.
  Task<void> updateUserAsStored(UsersCompanion values, std::vector<TarvexModules> modules);
  /// The two's worker-side forms, for the replica's jobs; they note "users",
  /// "permissions" and "user_areas".
  static std::string createUserAsStoredOn(DatabaseSession& session, UsersCompanion values,
                                          std::vector<TarvexModules> modules);
  static void updateUserAsStoredOn(DatabaseSession& session, UsersCompanion values,
                                   std::vector<TarvexModules> modules);

  // For the sync server's plain writes of another terminal's user, worker-side
  // (inside the command's transaction; callers announce "users",
  // "permissions" and "user_areas"). A given password is hashed when it is
  // plain and kept when it is already a stored form; the avatar rule and the
  // last administrator are kept as in createUser and updateUser.

  /// As createUser; without a password the user is stored with the empty
  /// text, which never verifies.
  /// @throw Refusal emptyPassword for an empty password, the others as createUser.
  static void createUserFromSyncOn(DatabaseSession& session, UsersCompanion values,
                                   std::vector<TarvexModules> modules);
  /// As updateUser.
  static void updateUserFromSyncOn(DatabaseSession& session, UsersCompanion values,
                                   std::vector<TarvexModules> modules);
  /// deleteUser's worker-side step.
  static int deleteUserOn(DatabaseSession& session, const std::string& userId);

  /// Sets (none: clears) the avatar and stamps updated_at. The avatar is a
  /// bare file name inside the avatars folder.
  /// @throw std::invalid_argument, before anything runs, for any other text
  ///        (empty, with "/", "..", or a NUL).
  Task<void> updateAvatarPath(std::string userId, std::optional<std::string> path);
  /// updateAvatarPath's worker-side form; it notes the tables it writes.
  static void updateAvatarPathOn(DatabaseSession& session, const std::string& userId,
                                 const std::optional<std::string>& path);

  /// Replaces the user's permissions by one row per distinct module, in one transaction.
  Task<void> replaceModules(std::string userId, std::vector<TarvexModules> modules);
  /// Replaces the user's areas by one row per distinct area id, in one
  /// transaction; an unknown area fails on its foreign key and keeps the old ones.
  Task<void> replaceUserAreas(std::string userId, std::vector<std::string> areaIds);
  /// The two replacements' worker-side forms; they note the tables they write.
  static void replaceModulesOn(DatabaseSession& session, const std::string& userId,
                               const std::vector<TarvexModules>& modules);
  static void replaceUserAreasOn(DatabaseSession& session, const std::string& userId,
                                 const std::vector<std::string>& areaIds);

  /// Deletes the user (its permissions and areas by cascade); the rows deleted.
  /// A user still named by rows that do not cascade fails on the foreign key.
  /// @throw Refusal lastAdministrator, with nothing deleted, for the only administrator.
  Task<int> deleteUser(std::string userId);

 private:
  /// What a create or an update does with the value set's password and the user rules.
  enum class Write {
    checked,   // hashed, the password and avatar rules, an administrator kept
    asStored,  // copied as given, no rules
    fromSync,  // a plain password hashed, a stored form kept, the rules as checked
  };
  Task<std::string> insertUser(UsersCompanion values, std::vector<TarvexModules> modules,
                               std::vector<std::string> areaIds, Creation creation, Write write);
  Task<void> writeUser(UsersCompanion values, std::vector<TarvexModules> modules,
                       std::optional<std::vector<std::string>> areaIds, Write write, const char* operation);
  static std::string storedFormOf(const std::string& password, Write write);
  /// The jobs of insertUser and writeUser, over value sets already checked.
  static void insertUserOn(DatabaseSession& session, UsersCompanion values, const std::vector<TarvexModules>& modules,
                           const std::vector<std::string>& areaIds, Creation creation, Write write);
  static void writeUserOn(DatabaseSession& session, const std::string& id, UsersCompanion values,
                          const std::vector<TarvexModules>& modules,
                          const std::optional<std::vector<std::string>>& areaIds, Write write);
};

}  // namespace tarvex
