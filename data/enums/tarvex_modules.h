// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "data/enums/enum_support.h"

namespace tarvex {

/// The permission modules.
enum class TarvexModules {
  dashboard,
  pos,
  inventory,
  reports,
  management,
  settings,
  comandas,
};

template <>
struct EnumTraits<TarvexModules> {
  static constexpr std::string_view typeName = "TarvexModules";
  static constexpr std::array<std::string_view, 7> names{
      "dashboard", "pos", "inventory", "reports", "management", "settings", "comandas",
  };
};

/// The member's text in the current language.
std::string label(TarvexModules member);
/// The message key of the member's label.
std::string_view labelKey(TarvexModules member);

}  // namespace tarvex
