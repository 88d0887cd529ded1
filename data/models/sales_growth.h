// SPDX-License-Identifier: MIT
#pragma once

#include "data/types/date_time.h"

namespace tarvex {

/// @brief The window a growth report compares with, both ends inclusive.
///
/// A period still under way ("today" at 09:00) is compared with the same
/// elapsed part of the period before (yesterday from 00:00 to 09:00), not with
/// the whole of it; the report screens work the window out from the calendar.
struct SalesGrowthWindow {
  DateTime start;
  DateTime end;

  bool operator==(const SalesGrowthWindow&) const = default;
};

/// @brief The sales of a period against those of the window of the same
/// length just before it, or of the window the caller gives.
struct SalesGrowth {
  double current = 0.0;
  double growthPct = 0.0;  ///< (current - previous) / previous * 100; 0 when previous is not above 0
  double previous = 0.0;

  bool operator==(const SalesGrowth&) const = default;
};

}  // namespace tarvex
