// SPDX-License-Identifier: MIT
#include "repositories/products/product_repository.h"

#include "core/streams/combinators.h"

namespace tarvex {

// Wraps each full list from watchProducts as a whole change with no removed ids; repositories that
// can report single rows override it.
Stream<ProductChanges> ProductRepository::watchProductChanges() {
  return map(watchProducts(), [](const std::vector<ProductWithRecipe>& products) {
    return ProductChanges{.whole = true, .products = products, .removedIds = {}};
  });
}

}  // namespace tarvex
