// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "data/enums/enum_support.h"

namespace tarvex {

/// The kind of a stock movement.
enum class MovementType {
  in_,
  out,
  adjustment,
};

template <>
struct EnumTraits<MovementType> {
  static constexpr std::string_view typeName = "MovementType";
  static constexpr std::array<std::string_view, 3> names{
      "in_", "out", "adjustment",
  };
};

/// The member's text in the current language.
std::string label(MovementType member);
/// The message key of the member's label.
std::string_view labelKey(MovementType member);

/// "in" gives in_; otherwise the exact name.
/// @throw UnsupportedOperation "Unknown movement type: " + the text
MovementType movementTypeFromDbValue(std::string_view text);

}  // namespace tarvex
