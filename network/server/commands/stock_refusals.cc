// SPDX-License-Identifier: MIT
#include "network/server/commands/stock_refusals.h"

#include "core/values/format_real.h"
#include "data/daos/steps/entity_stock.h"

namespace tarvex {

// Builds the refusals as return values, each joining the stock error for a type and id with a
// Spanish text; throwing is left to the caller.
AnsweredRefusal refusedStockDelta(StockEntityType type, const std::string& id, double delta) {
  const char* kind = type == StockEntityType::product ? "producto " : "ingrediente ";
  return AnsweredRefusal(insufficientStockError(type, id),
                         "Bad state: Stock insuficiente para " + std::string(kind) + id + " con delta " +
                             formatReal(delta));
}

// The type reaches only the error; the text names the id alone.
AnsweredRefusal refusedStockAction(StockEntityType type, const std::string& id) {
  return AnsweredRefusal(insufficientStockError(type, id), "Bad state: Stock insuficiente para " + id);
}

// The error names the product even when its recipe is what falls short.
AnsweredRefusal refusedReservation(const std::string& productId, std::int64_t units) {
  return AnsweredRefusal(insufficientStockError(StockEntityType::product, productId),
                         "Bad state: Stock insuficiente para reservar " + std::to_string(units) + " de " + productId);
}

}  // namespace tarvex
