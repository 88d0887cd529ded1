// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "core/values/value_type.h"

namespace tarvex {

/// @brief The expenses of one category (by its exact stored name) in a period.
struct ExpenseCategoryTotal {
  std::string category;
  std::int64_t count = 0;
  double total = 0.0;

  bool operator==(const ExpenseCategoryTotal&) const = default;
  static constexpr std::string_view typeName = "ExpenseCategoryTotal";
  static constexpr auto fields =
      std::tuple{field("category", &ExpenseCategoryTotal::category), field("count", &ExpenseCategoryTotal::count),
                 field("total", &ExpenseCategoryTotal::total)};
};

}  // namespace tarvex

TARVEX_VALUE_HASH(tarvex::ExpenseCategoryTotal)
