// SPDX-License-Identifier: MIT
#pragma once
// The shop that the checkout benchmarks sell in, the same wherever it is
// written: an open turn "turn", cash, ten products with unbounded stock (half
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
      "INSERT INTO payment_methods (id, label) VALUES ('cash', 'Efectivo')",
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

/// A shop's history: `count` sales of `cart` made before (two lines each, a
/// minute apart, the last a day ago), each with the cart's paid pre-sale.
/// Their ids are "0-stored-" and the number written with seven digits: like
/// the time-ordered ids of a real history they rise in the order written and
/// sort before every id made now, so that each new sale, line and pre-sale
/// goes in at the end of the id indexes as it does in a shop. (Ids sorting
/// after the new ones put every checkout's rows in the middle of those
/// indexes, whose page splits there cost the checkout more the longer the
/// history.)
inline std::string storedSaleId(int i) {
  const std::string digits = std::to_string(i);
  return "0-stored-" + std::string(digits.size() < 7 ? 7 - digits.size() : 0, '0') + digits;
}

inline std::vector<std::string> storedSalesSql(const BenchCart& cart, int count) {
  const std::string rows =
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(count) + ") ";
  const std::string id = "printf('0-stored-%07d', i)";
  const std::string created = "strftime('%s', 'now') - 86400 - (" + std::to_string(count) + " - i) * 60";
  return {
      rows + "INSERT INTO sales (id, subtotal, tax_rate, tax_amount, total, payment_method, amount_paid, change, "
             "working_turn_id, created_at) SELECT " + id + ", 8.0, 16.0, 1.28, 9.28, 'cash', 10.0, 0.72, 'turn', " +
          created + " FROM n",
      rows + "INSERT INTO sale_items (id, sale_id, product_id, quantity, price, total) SELECT " + id +
          " || '-' || k, " + id + ", 'product-' || k, 2, 2.0, 4.0 FROM n CROSS JOIN (SELECT 0 AS k UNION ALL SELECT 1)",
      rows + "INSERT INTO pre_sales (id, cart_instance_id, sale_id, status, created_at, updated_at) SELECT " + id +
          ", '" + cart.id + "', " + id + ", 'paid', " + created + ", " + created + " FROM n",
  };
}

/// The carts' lines again, and no paid pre-sale left over but the stored
/// history's: each checkout meets the same rows. Given the size of the stored
/// history, only the pre-sales stored after it are looked at: a pass over a
/// long history between two checkouts would leave the next one to run with
/// the processor's caches full of it, and its time would grow with a history
/// it never reads.
inline std::string refillCartsSql(const std::vector<BenchCart>& carts, int storedSales = 0) {
  const std::string after =
      storedSales > 0 ? "rowid > COALESCE((SELECT rowid FROM pre_sales WHERE id = '" + storedSaleId(storedSales) +
                            "'), 0) AND "
                      : std::string();
  std::string sql = "DELETE FROM pre_sales WHERE " + after +
                    "status = 'paid' AND id NOT LIKE '0-stored-%'; "
                    "INSERT INTO cart_items (cart_instance_id, product_id, quantity, id) VALUES ";
  bool first = true;
  for (const BenchCart& cart : carts) {
    for (int i = 0; i < kCheckoutLines; ++i) {
      sql += (first ? "('" : ", ('") + cart.id + "', '" + checkoutProductId(i) + "', 2, '" + generateUuid() + "')";
      first = false;
    }
  }
  return sql;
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
