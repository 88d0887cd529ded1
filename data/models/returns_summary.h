// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

#include "data/enums/return_reason.h"

namespace tarvex {

/// The returns of one reason: how many and the money they refunded.
struct ReturnReasonTotal {
  std::int64_t count = 0;
  ReturnReason reason = ReturnReason::other;
  double total = 0.0;

  bool operator==(const ReturnReasonTotal&) const = default;
};

/// The returns of a period by reason (largest refund first), with the count
/// and the refunded money over all reasons.
struct ReturnsSummary {
  std::vector<ReturnReasonTotal> byReason;
  std::int64_t count = 0;
  double totalReturns = 0.0;

  bool operator==(const ReturnsSummary&) const = default;
};

}  // namespace tarvex
