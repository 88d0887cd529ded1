// SPDX-License-Identifier: MIT
#pragma once
// The rows of a small shop that the point-of-sale tests sell in: an open
// ("t1") and a closed ("t0") working turn opened by `userId`, a coffee "p1"
// sold as it is (stock 10) and a toast "p2" made from bread "i1" (stock 5 and
// 20), cash and the house account, the cart "c1" ("Mesa 1", 1 off) with two
// coffees on it as line "ci1" and its active pre-sale "ps1", and the kitchen
// areas "cocina" and "barra". Written straight into the tables.
#include <string>
#include <vector>

namespace tarvex::testing {

inline std::vector<std::string> pointOfSaleShopSql(const std::string& userId) {
  return {
      "INSERT INTO working_turns (id, opened_by_user_id, start_time, initial_cash) VALUES "
      "('t1', '" + userId + "', 1700000000, 0), ('t0', '" + userId + "', 1600000000, 0)",
      "UPDATE working_turns SET end_time = 1600003600 WHERE id = 't0'",
      "INSERT INTO products (id, name, unitary_price_sell, stock) VALUES ('p1', 'Café', 2.5, 10), "
      "('p2', 'Tostada', 4, 5)",
      "INSERT INTO ingredients (id, name, unitary_price_buy, stock, stock_min, unit) VALUES "
      "('i1', 'Pan', 1, 20, 0, 'kg')",
      "INSERT INTO product_ingredients (product_id, ingredient_id, quantity) VALUES ('p2', 'i1', 1)",
      "INSERT INTO payment_methods (id, label) VALUES ('cash', 'Efectivo'), ('house', 'Cuenta casa')",
      "INSERT INTO cart_instances (id, user_id, name, discount_type, discount_value) VALUES "
      "('c1', '" + userId + "', 'Mesa 1', 'fixed', 1)",
      "INSERT INTO pre_sales (id, cart_instance_id, status) VALUES ('ps1', 'c1', 'active')",
      "INSERT INTO cart_items (id, cart_instance_id, product_id, quantity) VALUES ('ci1', 'c1', 'p1', 2)",
      "INSERT INTO areas (id, name) VALUES ('cocina', 'Cocina'), ('barra', 'Barra')",
  };
}

}  // namespace tarvex::testing
