// SPDX-License-Identifier: MIT
#include "data/enums/discount_type.h"

namespace tarvex {

// Tests for null before dereferencing the text for the case-sensitive lookup: "fixed" matches,
// "Fixed" gives nullopt.
std::optional<DiscountType> discountTypeFromString(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  return enumByName<DiscountType>(*text);
}

}  // namespace tarvex
