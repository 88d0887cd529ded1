// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

namespace tarvex {

/// One line to record. Its stock target is the ingredient when one is named,
/// else the product, else nothing (the line is stored and moves no stock).
struct PurchaseItemInput {
  std::optional<std::string> ingredientId{};
  std::optional<std::string> productId{};
  double quantity = 0.0;         ///< in the item's own unit
  double unitaryPriceBuy = 0.0;  ///< paid per unit

  bool operator==(const PurchaseItemInput&) const = default;
};

}  // namespace tarvex
