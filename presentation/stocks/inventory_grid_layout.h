// SPDX-License-Identifier: MIT
#pragma once
// How the inventory item grid lays its cards out for the width it is given.
namespace tarvex {

struct InventoryGridLayout {
  int columns = 1;
  int gap = 16;
  /// Card width over height: square, 0.85 with one column.
  double aspectRatio = 1.0;
  bool operator==(const InventoryGridLayout&) const = default;
};

inline constexpr int kInventoryGridMargin = 16;

InventoryGridLayout inventoryGridLayout(int width);

}  // namespace tarvex
