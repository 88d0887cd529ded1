// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "data/enums/enum_support.h"

namespace tarvex {

/// The measuring unit of an ingredient.
enum class UnitType {
  g,
  kg,
  lb,
  ml,
  l,
  gal,
  piece,
};

template <>
struct EnumTraits<UnitType> {
  static constexpr std::string_view typeName = "UnitType";
  static constexpr std::array<std::string_view, 7> names{
      "g", "kg", "lb", "ml", "l", "gal", "piece",
  };
};

/// The member's text in the current language.
std::string label(UnitType member);
/// The message key of the member's label.
std::string_view labelKey(UnitType member);

}  // namespace tarvex
