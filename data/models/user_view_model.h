// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/values/value_type.h"
#include "data/enums/tarvex_modules.h"
#include "data/enums/user_role.h"
#include "data/tables/users.h"

namespace tarvex {

/// A user as the sign-in state and the user lists hold it: never a password.
/// Equal when every field is, the lists in the same order.
struct UserViewModel {
  std::string id{};
  std::string name{};
  UserRole role = UserRole::cashier;
  std::vector<TarvexModules> modules = {};
  std::vector<std::string> areaIds = {};
  std::optional<std::string> avatarPath = {};

  /// Id, name, role and avatar of the row, with the given modules and areas.
  static UserViewModel fromUser(const User& user, std::vector<TarvexModules> modules,
                                std::vector<std::string> areaIds = {}) {
    return UserViewModel{.id = user.id,
                         .name = user.name,
                         .role = user.role,
                         .modules = std::move(modules),
                         .areaIds = std::move(areaIds),
                         .avatarPath = user.avatarPath};
  }

  bool operator==(const UserViewModel&) const = default;
  static constexpr std::string_view typeName = "UserViewModel";
  static constexpr auto fields = std::tuple{
      field("id", &UserViewModel::id),           field("name", &UserViewModel::name),
      field("role", &UserViewModel::role),       field("modules", &UserViewModel::modules),
      field("areaIds", &UserViewModel::areaIds), field("avatarPath", &UserViewModel::avatarPath)};
};

}  // namespace tarvex

TARVEX_VALUE_HASH(tarvex::UserViewModel)
