// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

#include "data/types/date_time.h"

namespace tarvex {

/// @brief The sales of one local calendar day.
struct SalesDayTotal {
  std::int64_t count = 0;
  DateTime date{};  ///< local midnight of the day
  double total = 0.0;

  bool operator==(const SalesDayTotal&) const = default;
};

/// @brief The sales of one payment method on one local calendar day.
struct SalesDayMethodTotal {
  DateTime date{};          ///< local midnight of the day
  std::string methodKey{};  ///< the payment method's id
  double total = 0.0;

  bool operator==(const SalesDayMethodTotal&) const = default;
};

/// @brief The sales served by one user.
struct SalesUserTotal {
  std::int64_t count = 0;
  double total = 0.0;
  std::string userName{};

  bool operator==(const SalesUserTotal&) const = default;
};

/// @brief The sales of one local weekday.
struct SalesWeekdayTotal {
  std::int64_t count = 0;
  double total = 0.0;
  int weekday = 1;  ///< 1 Monday ... 7 Sunday

  bool operator==(const SalesWeekdayTotal&) const = default;
};

}  // namespace tarvex
