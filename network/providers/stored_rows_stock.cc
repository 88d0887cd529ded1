// SPDX-License-Identifier: MIT
// What stock changes stored: a product's or ingredient's delta and those its
// recipe brings along.
#include "network/providers/stored_rows.h"

namespace tarvex::stored_rows {

// Builds change records for stock movements, each holding a signed amount rather than a resulting
// total; the two recipe functions below make their records through this one.
StoredChange stockDelta(StockEntityType type, const std::string& id, double delta) {
  return StoredChange{.kind = OperationType::update,
                      .entityType = type == StockEntityType::product ? "product" : "ingredient",
                      .entityId = id,
                      .row = Json{{"id", id}, {"stockDelta", delta}}};
}

StoredChanges stockChange(const std::string& productId, double delta, const std::vector<ProductIngredient>& recipe) {
  StoredChanges changes{stockDelta(StockEntityType::product, productId, delta)};
  for (const ProductIngredient& line : recipe) {
    // With a delta of -2 and a line quantity of 0.25 the ingredient changes by -0.5. A zero result
    // is still recorded here.
    changes.push_back(stockDelta(StockEntityType::ingredient, line.ingredientId, line.quantity * delta));
  }
  return changes;
}

StoredChanges recipeDeltas(const std::vector<ProductIngredient>& recipe, double factor) {
  StoredChanges changes;
  for (const ProductIngredient& line : recipe) {
    const double delta = line.quantity * factor;
    // Zero deltas are left out, so a factor of 0 or an empty recipe gives an empty list.
    if (delta != 0) changes.push_back(stockDelta(StockEntityType::ingredient, line.ingredientId, delta));
  }
  return changes;
}

StoredChange unauditedDelete(std::string entityType, std::string id) {
  // Carries only the kind, type and id; the row keeps its default.
  return StoredChange{.kind = OperationType::delete_, .entityType = std::move(entityType), .entityId = std::move(id)};
}

}  // namespace tarvex::stored_rows
