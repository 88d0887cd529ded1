// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace tarvex {

/// @brief The count and money of a set of sales, with the gross total of each
/// payment method that has sales (methods without sales are absent).
struct SalesSummary {
  std::map<std::string, double> byMethod{};  ///< payment method id to summed sale totals
  std::int64_t count = 0;
  double totalSales = 0.0;

  bool operator==(const SalesSummary&) const = default;
};

}  // namespace tarvex
