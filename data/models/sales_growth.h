// SPDX-License-Identifier: MIT
#pragma once

namespace tarvex {

/// @brief The sales of a period against those of the window of the same
/// length just before it.
struct SalesGrowth {
  double current = 0.0;
  double growthPct = 0.0;  ///< (current - previous) / previous * 100; 0 when previous is not above 0
  double previous = 0.0;

  bool operator==(const SalesGrowth&) const = default;
};

}  // namespace tarvex
