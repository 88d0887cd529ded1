// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>
#include <tuple>

#include "core/values/value_type.h"
#include "data/types/date_time.h"

namespace tarvex {

/// @brief The expenses booked on one local calendar day.
struct ExpenseDayTotal {
  DateTime date;  ///< local midnight of the day
  double total = 0.0;

  bool operator==(const ExpenseDayTotal&) const = default;
  static constexpr std::string_view typeName = "ExpenseDayTotal";
  static constexpr auto fields = std::tuple{field("date", &ExpenseDayTotal::date), field("total", &ExpenseDayTotal::total)};
};

}  // namespace tarvex
