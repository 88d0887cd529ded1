// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

namespace tarvex {

/// @brief The units and revenue of one product's sale lines. The lines of
/// deleted products share one entry: "Producto eliminado", code "-" and an
/// empty product id.
struct TopProduct {
  std::string code{};  ///< "-" when the product has none
  std::string name{};
  std::string productId{};
  std::int64_t quantity = 0;
  double revenue = 0.0;

  bool operator==(const TopProduct&) const = default;
};

/// @brief A product without a sale line in the period.
struct DeadStockProduct {
  std::string code{};  ///< empty when the product has none
  std::string name{};
  std::string productId{};
  double stock = 0.0;

  bool operator==(const DeadStockProduct&) const = default;
};

}  // namespace tarvex
