// SPDX-License-Identifier: MIT
#include "repositories/users/local_users_repository.h"

#include <utility>

#include "network/providers/stored_rows.h"
#include "repositories/frame/local_writes.h"

namespace tarvex {
namespace {

// No password: it changes only through changePassword.
UsersCompanion updateValues(const User& user) {
  UsersCompanion values = fieldsBesideCreation<UsersCompanion>(user);
  values.password = {};
  return values;
}

// Reduces permission rows to the bare module list that updateUserOn and stored_rows::of take.
std::vector<TarvexModules> modulesOf(const std::vector<Permission>& permissions) {
  std::vector<TarvexModules> modules;
  for (const Permission& permission : permissions) modules.push_back(permission.module);
  return modules;
}

// The user, then its areas: when it has some, or with `alwaysAreas` (an
// update that may have emptied them).
StoredChanges storedUser(const User& user, const std::vector<TarvexModules>& modules, bool isUpdate,
                         const std::vector<std::string>& areaIds, bool alwaysAreas = false) {
  StoredChanges stored{stored_rows::of(user, modules, isUpdate)};
  // createWithAccess leaves alwaysAreas false, since a new user without areas has no earlier ones
  // to clear; updateWithAccess sets it, so an emptied list is handed over as well.
  if (alwaysAreas || !areaIds.empty()) stored.push_back(stored_rows::userAreas(user.id, areaIds));
  return stored;
}

}  // namespace

// The clear password is passed on as given; comparing it is left to the data-access object.
Task<std::optional<User>> LocalUsersRepository::login(std::string name, std::string password) {
  return dao_->login(std::move(name), std::move(password));
}

Task<bool> LocalUsersRepository::verifyPassword(std::string userId, std::string password) {
  return dao_->verifyPassword(std::move(userId), std::move(password));
}

Task<void> LocalUsersRepository::changePassword(std::string userId, std::string newPassword) {
  // The result is not used, so a refusal has to arrive as an exception, which ends the coroutine
  // before the password is touched.
  interceptor_->requireAdmin();
  auto change = dao_->changePassword(std::move(userId), std::move(newPassword));
  co_await std::move(change);
}

// Makes no admin check here: the caller gives the current password instead, and the data-access
// object's answer is returned as it is.
Task<bool> LocalUsersRepository::changeOwnPassword(std::string userId, std::string currentPassword,
                                                   std::string newPassword) {
  return dao_->changeOwnPassword(std::move(userId), std::move(currentPassword), std::move(newPassword));
}

// Shares the write and hand-over of createWithAccess, with no modules, no areas and no narrower
// creation rule than UserCreation::any.
Task<CommandResult> LocalUsersRepository::create(User user) {
  return createWithAccess(std::move(user), {}, {}, UserCreation::any);
}

Task<CommandResult> LocalUsersRepository::createWithAccess(User user, std::vector<TarvexModules> modules,
                                                           std::vector<std::string> areaIds, UserCreation creation) {
  // The coroutine's own copy keeps the interceptor alive across the co_await, even if the
  // repository is destroyed before the write ends.
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  auto writing = commitLocalWrite<std::optional<User>>(
      interceptor, dao_->attachedDatabase(),
      // The clear password goes to the data-access object, which hashes it.
      [values = fieldsBesideTimes<UsersCompanion>(user), modules, areaIds, creation](DatabaseSession& session) {
        // The id that counts is the one returned here, not the one in the given user. The row is
        // read back under it in the same session, so the hand-over and the answer describe the
        // user as stored.
        const std::string id = UsersDao::createUserOn(session, values, modules, areaIds, creation);
        return selectByIdOn<User>(session, usersTableInfo(), id);
      },
      [modules, areaIds](const std::optional<User>& created) {
        // When the read-back finds no row there is nothing to hand over, and the id in the answer
        // is then empty.
        return created ? storedUser(*created, modules, false, areaIds) : StoredChanges{};
      },
      "User create");
  const std::optional<User> created = co_await std::move(writing);
  co_return CommandResult::localSuccess(created ? created->id : std::string());
}

// Changes the user's own fields and keeps the modules. The unnamed last parameter is ignored, and
// the areas are neither passed to updateUserOn nor handed over.
Task<CommandResult> LocalUsersRepository::update(User user, std::optional<std::string>) {
  interceptor_->requireAdmin();
  auto current = dao_->getModulesForUser(user.id);
  // The caller gives no modules, yet both updateUserOn and the hand-over take a list, so the
  // user's current ones are read first and passed along unchanged.
  const std::vector<TarvexModules> modules = modulesOf(co_await std::move(current));
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  auto writing = commitLocalWrite<bool>(
      interceptor, dao_->attachedDatabase(),
      [values = updateValues(user), modules](DatabaseSession& session) {
        UsersDao::updateUserOn(session, values, modules);
        return true;
      },
      [user, modules](const bool&) { return StoredChanges{stored_rows::of(user, modules, true)}; },
      "User update");
  co_await std::move(writing);
  co_return CommandResult::localSuccess();
}

// Takes modules and areas from the caller, so unlike update it reads nothing beforehand. User,
// modules and areas are written in one session, and the hand-over is built from the same given
// values rather than from a row read back.
Task<CommandResult> LocalUsersRepository::updateWithAccess(User user, std::vector<TarvexModules> modules,
                                                           std::vector<std::string> areaIds,
                                                           std::optional<std::string>) {
  interceptor_->requireAdmin();
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  auto writing = commitLocalWrite<bool>(
      interceptor, dao_->attachedDatabase(),
      [values = updateValues(user), modules, areaIds](DatabaseSession& session) {
        UsersDao::updateUserOn(session, values, modules, areaIds);
        return true;
      },
      [user, modules, areaIds](const bool&) { return storedUser(user, modules, true, areaIds, /*alwaysAreas=*/true); },
      "User update");
  co_await std::move(writing);
  co_return CommandResult::localSuccess();
}

// The hand-over needs the id alone, so the row is not read before it goes. The number of deleted
// rows is not looked at: a count of 0 also ends in a success.
Task<CommandResult> LocalUsersRepository::deleteById(std::string userId, std::optional<std::string>) {
  interceptor_->requireAdmin();
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  auto writing = commitLocalWrite<int>(
      interceptor, dao_->attachedDatabase(),
      [userId](DatabaseSession& session) { return UsersDao::deleteUserOn(session, userId); },
      [userId](const int&) { return StoredChanges{storedDelete("user", userId)}; }, "User delete",
      {"users", "permissions", "user_areas"});
  co_await std::move(writing);
  co_return CommandResult::localSuccess();
}

Task<std::vector<User>> LocalUsersRepository::getAll() { return dao_->getUsers(); }

Task<bool> LocalUsersRepository::hasAdmin() { return dao_->hasAdmin(); }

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

// The caller gives only an id, but the hand-over carries a whole user with its modules, so the row
// is read back in the session that replaced them. If no such user is found, nothing is handed
// over.
Task<void> LocalUsersRepository::replaceModules(std::string userId, std::vector<TarvexModules> modules) {
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  auto writing = commitLocalWrite<std::optional<User>>(
      interceptor, dao_->attachedDatabase(),
      [userId, modules](DatabaseSession& session) {
        UsersDao::replaceModulesOn(session, userId, modules);
        return selectByIdOn<User>(session, usersTableInfo(), userId);
      },
      [modules](const std::optional<User>& user) {
        return user ? StoredChanges{stored_rows::of(*user, modules, true)} : StoredChanges{};
      },
      "User modules");
  co_await std::move(writing);
}

// The list is handed over even when empty, so taking away a user's last area is passed on like any
// other change. The user's row is not needed for it and is not read.
Task<void> LocalUsersRepository::replaceUserAreas(std::string userId, std::vector<std::string> areaIds) {
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  auto writing = commitLocalWrite<bool>(
      interceptor, dao_->attachedDatabase(),
      [userId, areaIds](DatabaseSession& session) {
        UsersDao::replaceUserAreasOn(session, userId, areaIds);
        return true;
      },
      [userId, areaIds](const bool&) { return StoredChanges{stored_rows::userAreas(userId, areaIds)}; },
      "User areas");
  co_await std::move(writing);
}

// Goes straight to the data-access object and builds no StoredChanges; an absent path is passed on
// as absent.
Task<void> LocalUsersRepository::updateAvatarPath(std::string userId, std::optional<std::string> avatarPath) {
  return dao_->updateAvatarPath(std::move(userId), std::move(avatarPath));
}

}  // namespace tarvex
