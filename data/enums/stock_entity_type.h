// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "data/enums/enum_support.h"

namespace tarvex {

/// What a stock movement or a waste record refers to.
enum class StockEntityType {
  product,
  ingredient,
};

template <>
struct EnumTraits<StockEntityType> {
  static constexpr std::string_view typeName = "StockEntityType";
  static constexpr std::array<std::string_view, 2> names{
      "product", "ingredient",
  };
};

/// The member's text in the current language.
std::string label(StockEntityType member);
/// The message key of the member's label.
std::string_view labelKey(StockEntityType member);

/// Exact name.
/// @throw UnsupportedOperation "Unknown stock entity type: " + the text
StockEntityType stockEntityTypeFromDbValue(std::string_view text);

}  // namespace tarvex
