// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "data/enums/tarvex_modules.h"
#include "data/enums/user_role.h"

namespace tarvex {

/// A user as the sign-in state and the user lists hold it: never a password.
struct UserViewModel {
  std::string id;
  std::string name;
  UserRole role = UserRole::cashier;
  std::vector<TarvexModules> modules;
  std::vector<std::string> areaIds;
  std::optional<std::string> avatarPath;

  bool operator==(const UserViewModel&) const = default;
};

}  // namespace tarvex
