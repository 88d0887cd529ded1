// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "data/types/date_time.h"

namespace tarvex {

/// @brief The filters of the transactions list and its summary; an absent
/// filter adds no condition.
struct TransactionFilter {
  std::optional<DateTime> startDate{};  ///< created_at at or after (whole seconds)
  std::optional<DateTime> endDate{};    ///< created_at at or before (whole seconds)
  std::optional<std::string> currencyId{};
  std::optional<std::string> userId{};  ///< the serving user
  std::optional<std::string> paymentMethod{};
  /// Evidence, serving user's name or sale id LIKE "%text%", the text as
  /// typed ("%" and "_" only themselves); empty or none: no filter.
  std::optional<std::string> searchQuery{};
  /// At most this many of the newest sales (the list only; a summary counts
  /// them all); none: every one.
  std::optional<std::int64_t> limit{};
};

}  // namespace tarvex
