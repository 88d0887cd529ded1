// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "data/enums/enum_support.h"
#include "data/enums/tarvex_modules.h"

namespace tarvex {

/// The role of a user.
enum class UserRole {
  admin,
  manager,
  cashier,
  waiter,
  areaWorker,
};

template <>
struct EnumTraits<UserRole> {
  static constexpr std::string_view typeName = "UserRole";
  static constexpr std::array<std::string_view, 5> names{
      "admin", "manager", "cashier", "waiter", "areaWorker",
  };
};

/// The member's text in the current language.
std::string label(UserRole member);
/// The message key of the member's label.
std::string_view labelKey(UserRole member);

/// The modules proposed for a user of that role, in order.
std::span<const TarvexModules> defaultModules(UserRole member);

}  // namespace tarvex
