// SPDX-License-Identifier: MIT
#pragma once

namespace tarvex {

/// @brief The stock of every product and ingredient valued at its purchase
/// price (a negative stock lowers the value).
struct InventoryValuation {
  double ingredientsValue = 0.0;
  double productsValue = 0.0;
  double totalValue = 0.0;

  bool operator==(const InventoryValuation&) const = default;
};

}  // namespace tarvex
