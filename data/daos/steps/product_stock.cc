// SPDX-License-Identifier: MIT
#include "data/daos/steps/product_stock.h"

#include "data/session/database_session.h"
#include "data/sqlite/transaction.h"
#include "data/types/date_time.h"

namespace tarvex {

// Moves a product's stock together with that of the ingredients in its recipe. Restoring and
// reserving both read the recipe at the time of the call, so units given back after a recipe
// change follow the new recipe, not the one they were taken by. Restoring adds without conditions,
// while reserving takes everything or nothing.
std::vector<ProductIngredient> recipeOf(DatabaseSession& session, const std::string& productId) {
  std::vector<ProductIngredient> recipe;
  const sqlite::SqlValue args[] = {productId};
  for (const auto& row : session.select("SELECT * FROM product_ingredients WHERE product_id = ?", args)) {
    recipe.push_back(ProductIngredient::fromRow(row));
  }
  return recipe;
}

void restoreProductStock(DatabaseSession& session, const std::string& productId, std::int64_t quantity) {
  const sqlite::SqlValue product[] = {quantity, session.stamps().now().secondsSinceEpoch(), productId};
  session.execute("UPDATE products SET stock = stock + ?, updated_at = ? WHERE id = ?", product);
  for (const ProductIngredient& line : recipeOf(session, productId)) {
    const sqlite::SqlValue ingredient[] = {line.quantity * static_cast<double>(quantity),
                                           session.stamps().now().secondsSinceEpoch(), line.ingredientId};
    session.execute("UPDATE ingredients SET stock = stock + ?, updated_at = ? WHERE id = ?", ingredient);
  }
}

bool reserveProductStock(DatabaseSession& session, const std::string& productId, std::int64_t quantity) {
  // When a later ingredient falls short, the savepoint undoes the decrements of the product and of
  // the earlier ingredients without ending the caller's transaction.
  sqlite::Savepoint reservation(session.connection(), "reserve_stock");
  const sqlite::SqlValue product[] = {quantity, session.stamps().now().secondsSinceEpoch(), productId, quantity};
  if (session.execute("UPDATE products SET stock = stock - ?, updated_at = ? WHERE id = ? AND stock >= ?", product) ==
      0) {
    reservation.rollback();
    return false;
  }
  for (const ProductIngredient& line : recipeOf(session, productId)) {
    // A recipe quantity of 0.5 and 3 units need 1.5: a stock of 1.5 passes the guard and ends at
    // 0, while 1.25 matches no row and fails the whole reservation.
    const double amount = line.quantity * static_cast<double>(quantity);
    const sqlite::SqlValue ingredient[] = {amount, session.stamps().now().secondsSinceEpoch(), line.ingredientId,
                                           amount};
    if (session.execute("UPDATE ingredients SET stock = stock - ?, updated_at = ? WHERE id = ? AND stock >= ?",
                        ingredient) == 0) {
      reservation.rollback();
      return false;
    }
  }
  reservation.release();
  return true;
}

}  // namespace tarvex
