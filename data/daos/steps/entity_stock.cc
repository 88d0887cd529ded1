// SPDX-License-Identifier: MIT
#include "data/daos/steps/entity_stock.h"

#include "data/session/database_session.h"
#include "data/types/date_time.h"

namespace tarvex {

// Changes the stock of a single product or ingredient row by one relative UPDATE, with the table
// chosen by the entity type. A signed delta enters through applyEntityStockDelta, which passes
// increases on to the unconditional increment and guards decreases in the WHERE clause, so the
// count of changed rows alone tells whether the write landed. The two refusal functions name the
// same entity by its id, one for a missing row and one for too little stock.
std::string_view stockTableName(StockEntityType type) noexcept {
  return type == StockEntityType::product ? "products" : "ingredients";
}

bool incrementEntityStock(DatabaseSession& session, StockEntityType type, const std::string& id, double amount) {
  const sqlite::SqlValue args[] = {amount, session.stamps().now().secondsSinceEpoch(), id};
  return session.execute(type == StockEntityType::product
                             ? "UPDATE products SET stock = stock + ?, updated_at = ? WHERE id = ?"
                             : "UPDATE ingredients SET stock = stock + ?, updated_at = ? WHERE id = ?",
                         args) > 0;
}

bool applyEntityStockDelta(DatabaseSession& session, StockEntityType type, const std::string& id, double delta) {
  if (delta >= 0) return incrementEntityStock(session, type, id, delta);
  // The delta is bound twice, to add it and to test the result, so check and write are one
  // statement. With a stock of 3, a delta of -3 leaves 0 and lands; -4 would leave -1 and matches
  // no row. False therefore means too little stock or no such row.
  const sqlite::SqlValue args[] = {delta, session.stamps().now().secondsSinceEpoch(), id, delta};
  return session.execute(type == StockEntityType::product
                             ? "UPDATE products SET stock = stock + ?, updated_at = ? WHERE id = ? AND stock + ? >= 0"
                             : "UPDATE ingredients SET stock = stock + ?, updated_at = ? WHERE id = ? AND stock + ? >= 0",
                         args) > 0;
}

void requireStockEntity(DatabaseSession& session, StockEntityType type, const std::string& id) {
  const sqlite::SqlValue key[] = {id};
  const bool product = type == StockEntityType::product;
  if (!session.select(product ? "SELECT 1 FROM products WHERE id = ?" : "SELECT 1 FROM ingredients WHERE id = ?", key)
           .empty()) {
    return;
  }
  throw Refusal(product ? RefusalKind::productNotFound : RefusalKind::ingredientNotFound, {id});
}

Refusal insufficientStockError(StockEntityType type, const std::string& id) {
  return Refusal(type == StockEntityType::product ? RefusalKind::insufficientProductStock
                                                  : RefusalKind::insufficientIngredientStock,
                 {id});
}

}  // namespace tarvex
