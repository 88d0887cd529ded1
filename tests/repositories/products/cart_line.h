// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "data/database/app_database.h"
#include "data/tables/cart_instances.h"
#include "data/tables/cart_items.h"
#include "data/tables/users.h"
#include "support/main_loop_runner.h"

namespace tarvex::testing {

/// Puts one unit of the product in a cart of a new cashier.
inline void putInCart(AppDatabase& db, const std::string& productId) {
  runUntilComplete(db.users().insert(UsersCompanion::insert("cajero", "secret", {.id = std::string("cajero")})));
  runUntilComplete(db.cartInstances().insert(CartInstancesCompanion::insert("cajero", "Caja", {.id = std::string("c")})));
  runUntilComplete(db.cartItems().insert(CartItemsCompanion::insert("c", productId, 1)));
}

}  // namespace tarvex::testing
