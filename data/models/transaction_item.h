// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>

#include <nlohmann/json.hpp>

#include "data/tables/currencies.h"
#include "data/tables/sales.h"
#include "data/tables/users.h"

namespace tarvex {

/// @brief One entry of the transactions list: a sale with what the list
/// shows beside it.
///
/// Entries have no value equality on purpose: two entries are the same only
/// when they are one object.
struct TransactionItem {
  Sale sale;
  std::optional<User> user;          ///< who served it; null when not recorded or gone
  std::optional<Currency> currency;  ///< the currency paid in; null when none or gone
  std::int64_t itemCount = 0;        ///< lines, not units

  /// From the server's object with the keys "sale", "user", "currency" and
  /// "itemCount"; a missing or null "user", "currency" or "itemCount" gives
  /// null, null and 0.
  /// @throw std::invalid_argument when "sale" is missing or any part is malformed.
  static TransactionItem fromJson(const nlohmann::ordered_json& json);
};

}  // namespace tarvex
