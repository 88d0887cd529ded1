// SPDX-License-Identifier: MIT
#include "repositories/users/user_providers.h"

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "core/async/cancellation.h"
#include "core/l10n/refusal.h"
#include "core/utils/app_logger.h"
#include "data/daos/users_dao.h"
#include "data/database/app_database.h"
#include "data/providers/auth_provider.h"
#include "data/providers/database_providers.h"
#include "data/types/date_time.h"
#include "network/sync/command_result.h"
#include "repositories/users/users_repository_provider.h"

namespace tarvex {
namespace {

// Carries out user administration for the providers at the end: it looks up who is signed in,
// applies the rules on administrators, calls the users repository and raises a failed command as
// an exception. Creating, updating and deleting then invalidate the cached user list, so getUsers
// builds it again; the password changes leave it alone. With nobody signed in, the caller counts
// as no administrator. The rules run before the write they guard, and the list is invalidated only
// after that write has succeeded.
bool isAdministrator(const std::optional<UserViewModel>& user) { return user && user->role == UserRole::admin; }

// Called inside a catch: a refusal of the user rules is the user's to read;
// any other error is unexpected and logged before it travels on.
void logUnexpected(std::string_view operation) {
  // The bare throw raises the exception being handled again, and outside a catch it would end the
  // program. The first matching handler wins, so Refusal and OperationCancelled must stay ahead of
  // std::exception. Nothing leaves this function, so callers still need their own throw.
  try {
    throw;
  } catch (const Refusal&) {
  } catch (const OperationCancelled&) {
  } catch (const std::exception& error) {
    AppLogger::error(std::string(operation) + " failed: " + error.what());
  } catch (...) {
    AppLogger::error(std::string(operation) + " failed: Unknown error");
  }
}

// users is a plain reference held across an await, so the caller must keep its shared_ptr until
// the task ends.
Task<bool> anotherAdministratorExists(UsersRepository& users, const std::string& userId) {
  auto all = users.getAll();
  for (const User& user : co_await std::move(all)) {
    // Leaving out userId is what makes the answer useful: with administrator A and cashier B,
    // asking for A gives false; with a second administrator C it gives true.
    if (user.role == UserRole::admin && user.id != userId) co_return true;
  }
  co_return false;
}

void invalidateUsers(Ref& ref) {
  // The ref may have been disposed of while the operation was waiting, so it is tested before use.
  if (ref.isAlive()) ref.invalidate(getUsersProvider);
}

Task<MutationDone> createUser(Ref ref, CreateUserArgs args) {
  // Held until the work ends, failures included.
  Subscription hold = ref.keepAlive();
  try {
    // A caller who is no administrator is not turned away here. The repository gets the condition
    // instead and decides together with the write, so no gap opens between check and creation.
    const UserCreation creation =
        isAdministrator(ref.read(authProvider)) ? UserCreation::any : UserCreation::whileNoAdministrator;
    std::shared_ptr<UsersRepository> users = ref.read(usersRepositoryProvider);
    const RowStamps& stamps = ref.read(databaseProvider)->stamps();
    // Read once, so that createdAt and updatedAt of a new user are equal.
    const DateTime now = stamps.now();
    User user{.id = stamps.newId(),
              .name = args.name,
              .password = args.password,
              .role = args.role,
              .avatarPath = std::nullopt,
              .createdAt = now,
              .updatedAt = now};
    auto create = users->createWithAccess(std::move(user), args.modules, args.areaIds, creation);
    // Inside the try, so a failed command that is not a Refusal is logged as well; updateUser and
    // deleteUser check their result after the catch, where nothing is logged.
    throwIfFailed(co_await std::move(create));
    invalidateUsers(ref);
  } catch (...) {
    logUnexpected("createUser");
    throw;
  }
  co_return MutationDone{};
}

Task<MutationDone> updateUser(Ref ref, UpdateUserArgs args) {
  // Held until the work ends, failures included.
  Subscription hold = ref.keepAlive();
  // Declared outside the try because it is checked after the catch.
  CommandResult result;
  try {
    const std::optional<UserViewModel> signedIn = ref.read(authProvider);
    if (!isAdministrator(signedIn)) throw Refusal(RefusalKind::unauthorized);
    std::shared_ptr<UsersRepository> users = ref.read(usersRepositoryProvider);
    auto read = users->getById(args.userId);
    std::optional<User> stored = co_await std::move(read);
    // Only a role change to something other than administrator needs these checks. Administrator
    // to cashier enters; cashier to administrator, or an unchanged role, passes without loading
    // the other users.
    if (stored && stored->role != args.role && args.role != UserRole::admin) {
      // signedIn can be read without a test, since isAdministrator has already turned away an
      // empty one.
      if (args.userId == signedIn->id) throw Refusal(RefusalKind::ownAdministratorDemotion);
      if (stored->role == UserRole::admin) {
        auto others = anotherAdministratorExists(*users, args.userId);
        if (!co_await std::move(others)) throw Refusal(RefusalKind::lastAdministrator);
      }
    }
    if (!stored) throw std::runtime_error("updateUser: no user has the id " + args.userId);
    // The change starts from the stored user, so what the arguments do not carry, such as
    // avatarPath and createdAt, keeps its value.
    User changed = std::move(*stored);
    changed.name = args.name;
    changed.role = args.role;
    changed.updatedAt = ref.read(databaseProvider)->stamps().now();
    auto update = users->updateWithAccess(std::move(changed), args.modules, args.areaIds, args.reason);
    result = co_await std::move(update);
  } catch (...) {
    logUnexpected("updateUser");
    throw;
  }
  // A command the server refused says why in its own words.
  throwIfFailed(result);
  invalidateUsers(ref);
  co_return MutationDone{};
}

Task<MutationDone> deleteUser(Ref ref, DeleteUserArgs args) {
  // Held until the work ends, failures included.
  Subscription hold = ref.keepAlive();
  CommandResult result;
  try {
    const std::string& userId = args.userId;
    const std::optional<UserViewModel> signedIn = ref.read(authProvider);
    if (signedIn && signedIn->id == userId) throw Refusal(RefusalKind::ownUserDeletion);
    std::shared_ptr<UsersRepository> users = ref.read(usersRepositoryProvider);
    auto read = users->getById(userId);
    const std::optional<User> stored = co_await std::move(read);
    // An id that finds no user is not refused here, unlike in updateUser; deleteById gets it and
    // its result decides.
    if (stored && stored->role == UserRole::admin) {
      auto others = anotherAdministratorExists(*users, userId);
      if (!co_await std::move(others)) throw Refusal(RefusalKind::lastAdministrator);
    }
    auto remove = users->deleteById(userId, args.reason);
    result = co_await std::move(remove);
  } catch (...) {
    logUnexpected("deleteUser");
    throw;
  }
  throwIfFailed(result);
  invalidateUsers(ref);
  co_return MutationDone{};
}

Task<MutationDone> changePassword(Ref ref, ChangePasswordArgs args) {
  try {
    if (!isAdministrator(ref.read(authProvider))) throw Refusal(RefusalKind::unauthorized);
    std::shared_ptr<UsersRepository> users = ref.read(usersRepositoryProvider);
    // This call gives no CommandResult, so there is nothing to pass to throwIfFailed: a failure
    // arrives as an exception from the await.
    auto change = users->changePassword(args.userId, args.newPassword);
    co_await std::move(change);
  } catch (...) {
    logUnexpected("changePassword");
    throw;
  }
  co_return MutationDone{};
}

Task<MutationDone> changeOwnPassword(Ref ref, ChangeOwnPasswordArgs args) {
  std::shared_ptr<UsersRepository> users = ref.read(usersRepositoryProvider);
  auto change = users->changeOwnPassword(args.userId, args.currentPassword, args.newPassword);
  // There is no try here, so this operation logs nothing; other errors simply pass through.
  if (!co_await std::move(change)) throw Refusal(RefusalKind::invalidCredentials);
  co_return MutationDone{};
}

Task<std::vector<UserViewModel>> getUsers(Ref ref) {
  // watch, where the operations above use read: if the repository provider changes, this list is
  // computed again.
  std::shared_ptr<UsersRepository> users = ref.watch(usersRepositoryProvider);
  auto list = users->getUsersWithModules();
  std::vector<UserViewModel> models;
  for (UserWithModules& entry : co_await std::move(list)) {
    // Areas are asked for user by user, each awaited before the next: 20 users mean one call for
    // the list and 20 for areas.
    auto areas = users->getAreasForUser(entry.user.id);
    std::vector<std::string> areaIds;
    for (const Area& area : co_await std::move(areas)) areaIds.push_back(area.id);
    // The list shows no pictures.
    entry.user.avatarPath = std::nullopt;
    models.push_back(UserViewModel::fromUser(entry.user, std::move(entry.modules), std::move(areaIds)));
  }
  co_return models;
}

// autoDispose lets an operation without listeners be dropped, which is why create, update and
// delete take a keepAlive hold. This must stay above the families, as objects in one source file
// are initialised in the order they are defined.
const ProviderOptions kOperation{.autoDispose = true};

}  // namespace

const Family<FutureProvider<MutationDone>, CreateUserArgs> createUserProvider(createUser, kOperation);
const Family<FutureProvider<MutationDone>, UpdateUserArgs> updateUserProvider(updateUser, kOperation);
const Family<FutureProvider<MutationDone>, DeleteUserArgs> deleteUserProvider(deleteUser, kOperation);
const Family<FutureProvider<MutationDone>, ChangePasswordArgs> changePasswordProvider(changePassword, kOperation);
const Family<FutureProvider<MutationDone>, ChangeOwnPasswordArgs> changeOwnPasswordProvider(changeOwnPassword, kOperation);

const FutureProvider<std::vector<UserViewModel>> getUsersProvider(getUsers,
                                                                 {.autoDispose = true, .name = "getUsersProvider"});

// Goes to the data-access object directly and not through usersRepositoryProvider, so it does not
// follow the choice of repository as getUsersProvider does.
const StreamProvider<std::vector<User>> usersStreamProvider([](Ref& ref) { return ref.watch(usersDaoProvider)->watchUsers(); },
                                                            {.name = "usersStreamProvider"});

}  // namespace tarvex
