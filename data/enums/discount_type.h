// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "data/enums/enum_support.h"

namespace tarvex {

/// The discount kind of a sale, a cart and an edited sale line (stored as plain text).
enum class DiscountType {
  percentage,
  fixed,
};

template <>
struct EnumTraits<DiscountType> {
  static constexpr std::string_view typeName = "DiscountType";
  static constexpr std::array<std::string_view, 2> names{
      "percentage", "fixed",
  };
};

/// Exact name; null, and any text that names no member, give null.
std::optional<DiscountType> discountTypeFromString(std::optional<std::string_view> text);

}  // namespace tarvex
