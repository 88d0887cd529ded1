// SPDX-License-Identifier: MIT
#pragma once
// The shop that the checkout benchmarks sell in, the same wherever it is
// written: an open turn "turn", cash ("Contado"), ten products with unbounded stock (half
// made from milk and beans), and the carts given, each with its active
// pre-sale; and the sale of one cart: two of each product, 16 % tax.
#include <string>
#include <utility>
#include <vector>

#include "core/utils/uuid.h"
#include "data/daos/sales_dao.h"

namespace tarvex::bench {

constexpr int kCheckoutLines = 10;

inline std::string checkoutProductId(int i) { return "product-" + std::to_string(i); }

struct BenchCart {
  std::string id;
  std::string preSaleId;  ///< its first active pre-sale
};

inline std::vector<std::string> checkoutShopSql(const std::string& userId, const std::vector<BenchCart>& carts) {
  std::vector<std::string> sql = {
      "INSERT INTO working_turns (id, opened_by_user_id, start_time, initial_cash) VALUES ('turn', '" + userId +
          "', 0, 0.0)",
      // A label of its own: a second "Efectivo" beside the one every opening
      // seeds would be merged into it, its sales rewritten, at the next opening.
      "INSERT INTO payment_methods (id, label) VALUES ('cash', 'Contado')",
      "INSERT INTO ingredients (id, name, unitary_price_buy, stock, stock_min, unit) "
      "VALUES ('milk', 'Leche', 1.0, 1e12, 0.0, 'l'), ('beans', 'Café', 1.0, 1e12, 0.0, 'g')",
  };
  for (const BenchCart& cart : carts) {
    sql.push_back("INSERT INTO cart_instances (id, user_id, name) VALUES ('" + cart.id + "', '" + userId + "', '" +
                  cart.id + "')");
    sql.push_back("INSERT INTO pre_sales (id, cart_instance_id, status) VALUES ('" + cart.preSaleId + "', '" +
                  cart.id + "', 'active')");
  }
  for (int i = 0; i < kCheckoutLines; ++i) {
    const std::string product = checkoutProductId(i);
    sql.push_back("INSERT INTO products (id, name, stock) VALUES ('" + product + "', 'P" + std::to_string(i) +
                  "', 1e12)");
    if (i % 2 != 0) continue;
    sql.push_back("INSERT INTO product_ingredients (product_id, ingredient_id, quantity) VALUES ('" + product +
                  "', 'milk', 0.25), ('" + product + "', 'beans', 2.0)");
  }
  return sql;
}

/// The carts' lines again, as each entered its cart.
inline std::string cartLinesSql(const std::vector<BenchCart>& carts) {
  std::string sql = "INSERT INTO cart_items (cart_instance_id, product_id, quantity, id) VALUES ";
  bool first = true;
  for (const BenchCart& cart : carts) {
    for (int i = 0; i < kCheckoutLines; ++i) {
      sql += (first ? "('" : ", ('") + cart.id + "', '" + checkoutProductId(i) + "', 2, '" + generateUuid() + "')";
      first = false;
    }
  }
  return sql;
}

/// The carts' lines again, and no paid pre-sale left over: each checkout
/// meets the same rows.
inline std::string refillCartsSql(const std::vector<BenchCart>& carts) {
  return "DELETE FROM pre_sales WHERE status = 'paid'; " + cartLinesSql(carts);
}

inline const SaleTaxBreakdown& checkoutTaxBreakdown() {
  static const SaleTaxBreakdown breakdown{{{.taxId = "iva", .name = "IVA", .rate = 16.0, .amount = 6.4}}};
  return breakdown;
}

inline NewSale checkoutSale(const std::string& userId) {
  NewSale sale{.workingTurnId = "turn", .paymentMethod = "cash", .total = 46.4, .amountPaid = 50.0,
               .change = 3.6, .subtotal = 40.0, .taxRate = 16.0, .taxAmount = 6.4,
               .taxBreakdown = checkoutTaxBreakdown(), .servedByUserId = userId};
  for (int i = 0; i < kCheckoutLines; ++i) {
    sale.items.push_back({.price = 2.0, .productId = checkoutProductId(i), .quantity = 2, .total = 4.0});
  }
  return sale;
}

}  // namespace tarvex::bench
