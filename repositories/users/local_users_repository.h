// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "data/daos/users_dao.h"
#include "network/sync/sync_interceptor.h"
#include "repositories/users/users_repository.h"

namespace tarvex {

/// Users on this device's database. Each write commits in the data-access
/// object's own job, then its change goes to the interceptor. Updating,
/// deleting and setting another user's password need a signed-in
/// administrator (checked before anything is written).
class LocalUsersRepository final : public UsersRepository {
 public:
  // Both pointers are moved into the members, so the repository shares ownership and keeps the two
  // objects alive for as long as it lives.
  LocalUsersRepository(std::shared_ptr<UsersDao> dao, std::shared_ptr<SyncInterceptor> interceptor)
      : dao_(std::move(dao)), interceptor_(std::move(interceptor)) {}

  Task<std::optional<User>> login(std::string name, std::string password) override;
  Task<bool> verifyPassword(std::string userId, std::string password) override;
  Task<void> changePassword(std::string userId, std::string newPassword) override;
  // The bool tells only whether the current password verified. changeOwnPassword in
  // user_providers.cc turns false into Refusal invalidCredentials, so any other failure has to
  // arrive as an exception.
  Task<bool> changeOwnPassword(std::string userId, std::string currentPassword, std::string newPassword) override;

  Task<CommandResult> create(User user) override;
  // The creation argument carries the caller's standing: createUser in user_providers.cc passes
  // any for a signed-in administrator and whileNoAdministrator for everyone else.
  Task<CommandResult> createWithAccess(User user, std::vector<TarvexModules> modules, std::vector<std::string> areaIds,
                                       UserCreation creation) override;
  // A default argument follows the static type of the call, not the override that runs: through a
  // UsersRepository pointer, that class's default applies.
  Task<CommandResult> update(User user, std::optional<std::string> reason = std::nullopt) override;
  Task<CommandResult> updateWithAccess(User user, std::vector<TarvexModules> modules,
                                       std::vector<std::string> areaIds,
                                       std::optional<std::string> reason = std::nullopt) override;
  Task<CommandResult> deleteById(std::string userId, std::optional<std::string> reason = std::nullopt) override;

  Task<std::vector<User>> getAll() override;
  Task<std::optional<User>> getById(std::string userId) override;
  Task<bool> hasAdmin() override;
  Task<std::vector<Permission>> getModulesForUser(std::string userId) override;
  Task<std::vector<Area>> getAreasForUser(std::string userId) override;
  Task<std::optional<UserWithModules>> getUserWithModules(std::string userId) override;
  Task<std::vector<UserWithModules>> getUsersWithModules() override;
  Stream<std::vector<UserWithModules>> watchUsersWithModules() override;

  // These three return no CommandResult, so a failure can reach the caller only as an exception.
  // The writes above that answer a CommandResult need their result passed to throwIfFailed.
  Task<void> replaceModules(std::string userId, std::vector<TarvexModules> modules) override;
  Task<void> replaceUserAreas(std::string userId, std::vector<std::string> areaIds) override;
  Task<void> updateAvatarPath(std::string userId, std::optional<std::string> avatarPath) override;

 private:
  std::shared_ptr<UsersDao> dao_;
  std::shared_ptr<SyncInterceptor> interceptor_;
};

}  // namespace tarvex
