// SPDX-License-Identifier: MIT
#pragma once
// The stock effects of purchases, run inside PurchasesDao's worker jobs. Each
// change is one relative UPDATE of one product or ingredient row that also
// stamps updated_at; decreases are guarded so that stock never goes below
// zero. The writes that carry no buying price are the shared ones of
// entity_stock.h.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/enums/stock_entity_type.h"
#include "data/models/purchase_item_input.h"

namespace tarvex {

class DatabaseSession;

/// Where a purchase line's quantity goes: its ingredient, else its product.
struct PurchaseStockTarget {
  StockEntityType type = StockEntityType::product;
  std::string id;
};

std::optional<PurchaseStockTarget> purchaseStockTarget(const std::optional<std::string>& ingredientId,
                                                       const std::optional<std::string>& productId);

/// Adds a bought quantity to the target's stock and sets its buying price.
/// A target row that does not exist is no error.
void addPurchasedStock(DatabaseSession& session, const PurchaseStockTarget& target, double quantity, double price,
                       std::int64_t now);

/// Takes a bought quantity back out of the target's stock (the buying price stays).
/// @throw Refusal "Stock insuficiente para revertir el ingrediente
///        <id>" / "... el producto <id>" when the stock would fall below zero
///        or the row does not exist.
void revertPurchasedStock(DatabaseSession& session, const PurchaseStockTarget& target, double quantity);

/// Moves each target's stock from the old lines' quantities to the new
/// items': ingredients first, then products; within each, the old lines'
/// targets in order of first appearance, then the targets only the new items
/// have. Targets among the new items take the price of their last new item.
/// @throw Refusal as revertPurchasedStock when a decrease is refused.
void rebalancePurchasedStock(DatabaseSession& session, const std::vector<PurchaseItemInput>& oldLines,
                             const std::vector<PurchaseItemInput>& newItems, std::int64_t now);

}  // namespace tarvex
