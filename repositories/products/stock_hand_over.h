// SPDX-License-Identifier: MIT
#pragma once
// The hand-over of a stock change: the product's delta, then each recipe
// ingredient's (line quantity x delta).

#include <memory>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "data/tables/product_ingredients.h"
#include "network/sync/sync_interceptor.h"

namespace tarvex {

inline Task<void> handOverStockChange(std::shared_ptr<SyncInterceptor> interceptor, std::string productId,
                                      double delta, std::vector<ProductIngredient> recipe) {
  co_await interceptor->syncProductStockDelta(productId, delta);
  for (const ProductIngredient& line : recipe) {
    co_await interceptor->syncIngredientStockDelta(line.ingredientId, line.quantity * delta);
  }
}

}  // namespace tarvex
