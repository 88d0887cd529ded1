// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "data/types/date_time.h"

namespace tarvex {

/// @brief What the sales of a period charged for their goods (their lines
/// after the cart discount, before tax, without the units returned) against
/// the goods' cost at the products' present purchase prices; `count` counts
/// every sale, with or without lines.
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
