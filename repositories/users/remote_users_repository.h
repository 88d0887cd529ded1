// SPDX-License-Identifier: MIT
#pragma once

#include "repositories/frame/base_remote_repository.h"
#include "repositories/users/users_repository.h"

namespace tarvex {

/// The server's users. Passwords are checked and stored only by the server:
/// a clear password travels in the "createUser", "login", "verifyPassword"
/// and "changePassword" commands alone, and the users read back carry none.
/// A user with its modules and areas is one command, which the server applies
/// in one transaction. Create and update answer the command's result; the
/// password, module, area and avatar writes raise a refusal.
class RemoteUsersRepository final : public UsersRepository, private BaseRemoteRepository<User> {
 public:
  explicit RemoteUsersRepository(RemoteRepositoryParts parts);

  /// None for a refused sign-in, also when the server cannot be reached.
  Task<std::optional<User>> login(std::string name, std::string password) override;
  /// False for a refusal, also when the server cannot be reached.
  Task<bool> verifyPassword(std::string userId, std::string password) override;
  Task<void> changePassword(std::string userId, std::string newPassword) override;
  /// One "changePassword" with the current password, which the server checks
  /// in the transaction that stores the new one: false when it does not
  /// verify; any other failure raises the server's refusal.
  Task<bool> changeOwnPassword(std::string userId, std::string currentPassword, std::string newPassword) override;

  Task<CommandResult> create(User user) override;
  /// The user with its modules and areas in one "createUser". On a client
  /// only an administrator creates users, so the first administrator's
  /// set-up is refused here: Refusal administratorExists.
  Task<CommandResult> createWithAccess(User user, std::vector<TarvexModules> modules, std::vector<std::string> areaIds,
                                       UserCreation creation) override;
  Task<CommandResult> update(User user, std::optional<std::string> reason) override {
    return BaseRemoteRepository::update(std::move(user), std::move(reason));
  }
  /// The user with its modules and areas (an empty list takes them all
  /// away) in one update command.
  Task<CommandResult> updateWithAccess(User user, std::vector<TarvexModules> modules,
                                       std::vector<std::string> areaIds,
                                       std::optional<std::string> reason = std::nullopt) override;
  Task<CommandResult> deleteById(std::string userId, std::optional<std::string> reason = std::nullopt) override {
    return remove(std::move(userId), std::move(reason));
  }

  Task<std::vector<User>> getAll() override { return BaseRemoteRepository::getAll(); }
  Task<bool> hasAdmin() override;
  Task<std::optional<User>> getById(std::string userId) override {
    return BaseRemoteRepository::getById(std::move(userId));
  }
  Task<std::vector<Permission>> getModulesForUser(std::string userId) override;
  /// The server answers an area's id and name only; the rest keeps its default.
  Task<std::vector<Area>> getAreasForUser(std::string userId) override;
  Task<std::optional<UserWithModules>> getUserWithModules(std::string userId) override;
  /// The modules come with each row of "watchAll:user": one query in all.
  Task<std::vector<UserWithModules>> getUsersWithModules() override;
  Stream<std::vector<UserWithModules>> watchUsersWithModules() override;

  Task<void> replaceModules(std::string userId, std::vector<TarvexModules> modules) override;
  Task<void> replaceUserAreas(std::string userId, std::vector<std::string> areaIds) override;
  Task<void> updateAvatarPath(std::string userId, std::optional<std::string> avatarPath) override;
};

}  // namespace tarvex
