// SPDX-License-Identifier: MIT
#include "repositories/users/local_users_repository.h"

#include <utility>

#include "repositories/frame/hand_over.h"

namespace tarvex {
namespace {

// The clear password goes to the data-access object, which hashes it;
// creation time by the column default, no update time.
UsersCompanion creationValues(const User& user) {
  return UsersCompanion{.id = user.id,
                        .name = user.name,
                        .password = user.password,
                        .role = user.role,
                        .avatarPath = user.avatarPath};
}

// No password: it changes only through changePassword.
UsersCompanion updateValues(const User& user) {
  return UsersCompanion{
      .id = user.id, .name = user.name, .role = user.role, .avatarPath = user.avatarPath, .updatedAt = user.updatedAt};
}

std::vector<TarvexModules> modulesOf(const std::vector<Permission>& permissions) {
  std::vector<TarvexModules> modules;
  for (const Permission& permission : permissions) modules.push_back(permission.module);
  return modules;
}

}  // namespace

Task<std::optional<User>> LocalUsersRepository::login(std::string name, std::string password) {
  return dao_->login(std::move(name), std::move(password));
}

Task<bool> LocalUsersRepository::verifyPassword(std::string userId, std::string password) {
  return dao_->verifyPassword(std::move(userId), std::move(password));
}

Task<void> LocalUsersRepository::changePassword(std::string userId, std::string newPassword) {
  interceptor_->requireAdmin();
  auto change = dao_->changePassword(std::move(userId), std::move(newPassword));
  co_await std::move(change);
}

Task<bool> LocalUsersRepository::changeOwnPassword(std::string userId, std::string currentPassword,
                                                   std::string newPassword) {
  return dao_->changeOwnPassword(std::move(userId), std::move(currentPassword), std::move(newPassword));
}

Task<CommandResult> LocalUsersRepository::create(User user) {
  auto insert = dao_->createUser(creationValues(user), {});
  const std::string id = co_await std::move(insert);
  auto readBack = dao_->getUserById(id);
  if (std::optional<User> created = co_await std::move(readBack)) {
    co_await handOverLogged(interceptor_->syncUser(std::move(*created), {}, false), "syncUser");
  }
  co_return CommandResult::localSuccess(id);
}

Task<CommandResult> LocalUsersRepository::createWithAccess(User user, std::vector<TarvexModules> modules,
                                                           std::vector<std::string> areaIds, UserCreation creation) {
  auto insert = dao_->createUser(creationValues(user), modules, areaIds, creation);
  const std::string id = co_await std::move(insert);
  auto readBack = dao_->getUserById(id);
  if (std::optional<User> created = co_await std::move(readBack)) {
    co_await handOverLogged(interceptor_->syncUser(std::move(*created), modules, false), "syncUser");
  }
  if (!areaIds.empty()) co_await handOverLogged(interceptor_->syncUserAreas(id, areaIds), "syncUserAreas");
  co_return CommandResult::localSuccess(id);
}

Task<CommandResult> LocalUsersRepository::update(User user, std::optional<std::string>) {
  interceptor_->requireAdmin();
  auto current = dao_->getModulesForUser(user.id);
  const std::vector<TarvexModules> modules = modulesOf(co_await std::move(current));
  auto write = dao_->updateUser(updateValues(user), modules);
  co_await std::move(write);
  co_await handOverLogged(interceptor_->syncUser(std::move(user), modules, true), "syncUser");
  co_return CommandResult::localSuccess();
}

Task<CommandResult> LocalUsersRepository::updateWithAccess(User user, std::vector<TarvexModules> modules,
                                                           std::vector<std::string> areaIds,
                                                           std::optional<std::string>) {
  interceptor_->requireAdmin();
  auto write = dao_->updateUserWithAreas(updateValues(user), modules, areaIds);
  co_await std::move(write);
  const std::string id = user.id;
  co_await handOverLogged(interceptor_->syncUser(std::move(user), std::move(modules), true), "syncUser");
  co_await handOverLogged(interceptor_->syncUserAreas(id, std::move(areaIds)), "syncUserAreas");
  co_return CommandResult::localSuccess();
}

Task<CommandResult> LocalUsersRepository::deleteById(std::string userId, std::optional<std::string>) {
  interceptor_->requireAdmin();
  auto remove = dao_->deleteUser(userId);
  co_await std::move(remove);
  co_await handOverLogged(interceptor_->syncUserDelete(std::move(userId)), "syncUserDelete");
  co_return CommandResult::localSuccess();
}

Task<std::vector<User>> LocalUsersRepository::getAll() { return dao_->getUsers(); }

Task<std::optional<User>> LocalUsersRepository::getById(std::string userId) {
  return dao_->getUserById(std::move(userId));
}

Task<std::vector<Permission>> LocalUsersRepository::getModulesForUser(std::string userId) {
  return dao_->getModulesForUser(std::move(userId));
}

Task<std::vector<Area>> LocalUsersRepository::getAreasForUser(std::string userId) {
  return dao_->getAreasForUser(std::move(userId));
}

Task<std::optional<UserWithModules>> LocalUsersRepository::getUserWithModules(std::string userId) {
  return dao_->getUserWithModules(std::move(userId));
}

Task<std::vector<UserWithModules>> LocalUsersRepository::getUsersWithModules() { return dao_->getUsersWithModules(); }

Stream<std::vector<UserWithModules>> LocalUsersRepository::watchUsersWithModules() {
  return dao_->watchUsersWithModules();
}

Task<void> LocalUsersRepository::replaceModules(std::string userId, std::vector<TarvexModules> modules) {
  auto write = dao_->replaceModules(userId, modules);
  co_await std::move(write);
  auto readBack = dao_->getUserById(userId);
  if (std::optional<User> user = co_await std::move(readBack)) {
    co_await handOverLogged(interceptor_->syncUser(std::move(*user), std::move(modules), true), "syncUser");
  }
}

Task<void> LocalUsersRepository::replaceUserAreas(std::string userId, std::vector<std::string> areaIds) {
  auto write = dao_->replaceUserAreas(userId, areaIds);
  co_await std::move(write);
  co_await handOverLogged(interceptor_->syncUserAreas(std::move(userId), std::move(areaIds)), "syncUserAreas");
}

Task<void> LocalUsersRepository::updateAvatarPath(std::string userId, std::optional<std::string> avatarPath) {
  return dao_->updateAvatarPath(std::move(userId), std::move(avatarPath));
}

}  // namespace tarvex
