// SPDX-License-Identifier: MIT
#pragma once

// The user administration that screens run, the cached users as view models
// and the stream of all users.
//
// A screen runs an operation by awaiting its future for one argument set:
//   co_await firstResult(container, deleteUserProvider(id));
// Failures arrive as they came: a rule's as its Refusal, a server's refused
// command as throwIfFailed raises it. Create, update, delete and the
// administrator's password change log any other error as
// "<operation> failed: ..." before it travels on.

#include <optional>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "core/providers/provider.h"
#include "core/values/value_type.h"
#include "data/enums/tarvex_modules.h"
#include "data/enums/user_role.h"
#include "data/models/user_view_model.h"
#include "data/tables/users.h"
#include "repositories/frame/mutation_done.h"

namespace tarvex {

struct CreateUserArgs {
  std::string name;
  std::string password;  // clear text
  UserRole role = UserRole::cashier;
  std::vector<TarvexModules> modules = {};
  std::vector<std::string> areaIds = {};

  bool operator==(const CreateUserArgs&) const = default;
  static constexpr std::string_view typeName = "CreateUserArgs";
  static constexpr auto fields = std::tuple{
      field("name", &CreateUserArgs::name),       field("password", &CreateUserArgs::password),
      field("role", &CreateUserArgs::role),       field("modules", &CreateUserArgs::modules),
      field("areaIds", &CreateUserArgs::areaIds)};
};

struct UpdateUserArgs {
  std::string userId;
  std::string name;
  UserRole role = UserRole::cashier;
  std::vector<TarvexModules> modules = {};
  std::vector<std::string> areaIds = {};
  /// The justification a server asks of a client; none on this device.
  std::optional<std::string> reason = {};

  bool operator==(const UpdateUserArgs&) const = default;
  static constexpr std::string_view typeName = "UpdateUserArgs";
  static constexpr auto fields = std::tuple{
      field("userId", &UpdateUserArgs::userId),   field("name", &UpdateUserArgs::name),
      field("role", &UpdateUserArgs::role),       field("modules", &UpdateUserArgs::modules),
      field("areaIds", &UpdateUserArgs::areaIds), field("reason", &UpdateUserArgs::reason)};
};

struct DeleteUserArgs {
  std::string userId;
  /// The justification a server asks of a client; none on this device.
  std::optional<std::string> reason = {};

  bool operator==(const DeleteUserArgs&) const = default;
  static constexpr std::string_view typeName = "DeleteUserArgs";
  static constexpr auto fields = std::tuple{field("userId", &DeleteUserArgs::userId),
                                            field("reason", &DeleteUserArgs::reason)};
};

struct ChangePasswordArgs {
  std::string userId;
  std::string newPassword;

  bool operator==(const ChangePasswordArgs&) const = default;
  static constexpr std::string_view typeName = "ChangePasswordArgs";
  static constexpr auto fields = std::tuple{field("userId", &ChangePasswordArgs::userId),
                                            field("newPassword", &ChangePasswordArgs::newPassword)};
};

struct ChangeOwnPasswordArgs {
  std::string userId;
  std::string currentPassword;
  std::string newPassword;

  bool operator==(const ChangeOwnPasswordArgs&) const = default;
  static constexpr std::string_view typeName = "ChangeOwnPasswordArgs";
  static constexpr auto fields = std::tuple{field("userId", &ChangeOwnPasswordArgs::userId),
                                            field("currentPassword", &ChangeOwnPasswordArgs::currentPassword),
                                            field("newPassword", &ChangeOwnPasswordArgs::newPassword)};
};

/// Creates a user with its modules and areas. An administrator may always;
/// anyone else only while no administrator exists (the first administrator's
/// set-up), checked in the creating transaction: Refusal administratorExists.
extern const Family<FutureProvider<MutationDone>, CreateUserArgs> createUserProvider;
/// An administrator's edit of a user's name, role, modules and areas, written
/// as one. Nobody demotes himself; one administrator always remains. A
/// command the server refuses fails with the server's refusal, before
/// anything else is sent.
extern const Family<FutureProvider<MutationDone>, UpdateUserArgs> updateUserProvider;
/// Nobody deletes himself; the last administrator stays. A command the
/// server refuses fails with the server's refusal.
extern const Family<FutureProvider<MutationDone>, DeleteUserArgs> deleteUserProvider;
/// An administrator sets another user's password.
extern const Family<FutureProvider<MutationDone>, ChangePasswordArgs> changePasswordProvider;
/// One's own password, the current one checked in the same operation:
/// Refusal invalidCredentials when it does not verify; other errors pass
/// unchanged.
extern const Family<FutureProvider<MutationDone>, ChangeOwnPasswordArgs> changeOwnPasswordProvider;

/// Every user with its modules and area ids, without avatars, newest first;
/// computed once until a create, update or delete invalidates it.
extern const FutureProvider<std::vector<UserViewModel>> getUsersProvider;
/// Every user row of this device's database, newest first, after every change.
extern const StreamProvider<std::vector<User>> usersStreamProvider;

}  // namespace tarvex

TARVEX_VALUE_HASH(tarvex::CreateUserArgs)
TARVEX_VALUE_HASH(tarvex::UpdateUserArgs)
TARVEX_VALUE_HASH(tarvex::DeleteUserArgs)
TARVEX_VALUE_HASH(tarvex::ChangePasswordArgs)
TARVEX_VALUE_HASH(tarvex::ChangeOwnPasswordArgs)
