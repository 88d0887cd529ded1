// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/tables/product_ingredients.h"

namespace tarvex {

class DatabaseSession;

// Worker-side stock writes of products with their recipes, for the jobs of
// the DAOs that move stock inside a job of their own (a product's own
// operations, deleting or editing a sale). Each write is one relative UPDATE
// that stamps updated_at; callers run them inside a transaction and announce
// "products" and "ingredients".

/// The product's recipe rows, in the database's order.
std::vector<ProductIngredient> recipeOf(DatabaseSession& session, const std::string& productId);

/// Gives `quantity` units back to the product and recipe quantity x units to
/// each ingredient of its present recipe, unguarded; missing rows are skipped.
void restoreProductStock(DatabaseSession& session, const std::string& productId, std::int64_t quantity);

/// Takes `quantity` units from the product and recipe quantity x units from
/// each ingredient of its present recipe, each by a guarded decrement (stock
/// >= amount). False when the product or an ingredient lacks stock or does not
/// exist; the call then leaves nothing changed (it runs in a savepoint of its own).
bool reserveProductStock(DatabaseSession& session, const std::string& productId, std::int64_t quantity);

}  // namespace tarvex
