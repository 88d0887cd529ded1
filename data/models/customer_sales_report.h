// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tarvex {

/// @brief What one customer bought in a period.
struct TopCustomer {
  std::string customerId{};
  std::string name{};
  std::optional<std::string> phone{};
  std::int64_t purchaseCount = 0;
  double totalSpent = 0.0;

  bool operator==(const TopCustomer&) const = default;
};

/// @brief How many sales of a period name a customer.
struct CustomerStats {
  double assignmentRate = 0.0;  ///< salesWithCustomer / totalSales * 100; 0 without sales
  std::int64_t salesWithCustomer = 0;
  std::int64_t salesWithoutCustomer = 0;
  std::int64_t totalSales = 0;
  std::int64_t uniqueCustomers = 0;

  bool operator==(const CustomerStats&) const = default;
};

}  // namespace tarvex
