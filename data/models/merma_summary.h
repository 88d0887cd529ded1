// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "data/enums/merma_reason.h"
#include "data/types/date_time.h"

namespace tarvex {

/// The waste of one reason: how many records and their summed quantity.
struct MermaReasonTotal {
  std::int64_t count = 0;
  MermaReason reason = MermaReason::other;
  double total = 0.0;

  bool operator==(const MermaReasonTotal&) const = default;
};

/// The summed waste quantity of one local calendar day.
struct MermaDayTotal {
  DateTime date;  ///< the day's local midnight
  double total = 0.0;

  bool operator==(const MermaDayTotal&) const = default;
};

}  // namespace tarvex
