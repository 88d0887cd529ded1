// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "data/types/date_time.h"

namespace tarvex {

/// @brief Revenue of the sale lines of a period against their cost at the
/// products' present purchase prices; `count` counts every sale, with or
/// without lines.
struct ProfitReport {
  double cost = 0.0;
  std::int64_t count = 0;
  double profit = 0.0;  ///< revenue - cost
  double revenue = 0.0;

  bool operator==(const ProfitReport&) const = default;
};

/// @brief Revenue, cost and profit of the sales of one local calendar day.
struct ProfitDayTotal {
  double cost = 0.0;
  DateTime date{};  ///< local midnight of the day
  double profit = 0.0;
  double revenue = 0.0;

  bool operator==(const ProfitDayTotal&) const = default;
};

}  // namespace tarvex
