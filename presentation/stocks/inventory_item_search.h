// SPDX-License-Identifier: MIT
#pragma once
// What the inventory item search field offers for a text and how it words an
// entry's second line.
#include <string>
#include <vector>

#include "repositories/inventory/inventory_item_view_model.h"

namespace tarvex {

/// Every item for an empty text; otherwise those whose name contains it,
/// lower case and accents folded on both sides, in the caller's order. Only
/// names are searched.
std::vector<const InventoryItemViewModel*> matchingInventoryItems(const std::vector<InventoryItemViewModel>& items,
                                                                  const std::string& text);

/// The parts of an entry's subtitle after its badge.
struct InventoryItemSubtitle {
  std::string priceLabel;  ///< "Unit price: "
  std::string price;       ///< "$1,250.00": the buying price, products' too
  std::string stock;       ///< " · 12.50 kg en stock"
  bool lowStock = false;   ///< the stock text in the error colour
  bool operator==(const InventoryItemSubtitle&) const = default;
};
InventoryItemSubtitle inventoryItemSubtitle(const InventoryItemViewModel& item);

}  // namespace tarvex
