// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/streams/stream.h"
#include "data/daos/users_dao.h"
#include "data/enums/tarvex_modules.h"
#include "data/tables/areas.h"
#include "data/tables/permissions.h"
#include "data/tables/users.h"
#include "network/sync/command_result.h"

namespace tarvex {

/// Who may be created by createWithAccess: anyone, or only while no
/// administrator exists (the first administrator's set-up).
using UserCreation = UsersDao::Creation;

/// The one road to users, their modules, areas and avatars, and to checking
/// a password.
class UsersRepository {
 public:
  virtual ~UsersRepository() = default;

  /// The user with exactly that name when the password verifies, else none.
  virtual Task<std::optional<User>> login(std::string name, std::string password) = 0;
  /// False for an unknown user or a password that does not verify.
  virtual Task<bool> verifyPassword(std::string userId, std::string password) = 0;
  /// Sets another user's password: an administrator's act.
  virtual Task<void> changePassword(std::string userId, std::string newPassword) = 0;
  /// One's own password: the current one is checked and the new one stored
  /// in one operation; false, with nothing changed, when it does not verify.
  virtual Task<bool> changeOwnPassword(std::string userId, std::string currentPassword, std::string newPassword) = 0;

  /// `user.password` holds the clear password; the user gets no modules.
  virtual Task<CommandResult> create(User user) = 0;
  /// A new user with its modules and areas, written as one.
  virtual Task<CommandResult> createWithAccess(User user, std::vector<TarvexModules> modules,
                                               std::vector<std::string> areaIds, UserCreation creation) = 0;
  /// Name, role, avatar and update time of the user; the password stays.
  virtual Task<CommandResult> update(User user, std::optional<std::string> reason = std::nullopt) = 0;
  /// As update, with the user's modules and areas replaced, written as one.
  /// A server takes an edit of a user from a client only with a reason.
  virtual Task<CommandResult> updateWithAccess(User user, std::vector<TarvexModules> modules,
                                               std::vector<std::string> areaIds,
                                               std::optional<std::string> reason = std::nullopt) = 0;
  /// A server takes a deletion from a client only with a reason.
  virtual Task<CommandResult> deleteById(std::string userId, std::optional<std::string> reason = std::nullopt) = 0;

  /// Every user, newest first.
  virtual Task<std::vector<User>> getAll() = 0;
  virtual Task<std::optional<User>> getById(std::string userId) = 0;
  /// True when at least one user is an administrator.
  virtual Task<bool> hasAdmin() = 0;
  virtual Task<std::vector<Permission>> getModulesForUser(std::string userId) = 0;
  virtual Task<std::vector<Area>> getAreasForUser(std::string userId) = 0;
  virtual Task<std::optional<UserWithModules>> getUserWithModules(std::string userId) = 0;
  /// Every user with its modules (none: an empty list), newest first.
  virtual Task<std::vector<UserWithModules>> getUsersWithModules() = 0;
  virtual Stream<std::vector<UserWithModules>> watchUsersWithModules() = 0;

  virtual Task<void> replaceModules(std::string userId, std::vector<TarvexModules> modules) = 0;
  virtual Task<void> replaceUserAreas(std::string userId, std::vector<std::string> areaIds) = 0;
  /// A bare file name inside the avatars folder, or none.
  virtual Task<void> updateAvatarPath(std::string userId, std::optional<std::string> avatarPath) = 0;
};

}  // namespace tarvex
