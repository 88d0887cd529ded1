// SPDX-License-Identifier: MIT
#pragma once
// A busy café's years of trade as its checkout meets them: one working turn a
// day of 548 sales (a million sales are five years), five lines a sale from a
// menu of forty products, each sale with its cart's paid pre-sale, every id a
// random version-4 UUID as generateUuid makes them, inserted in the order the
// shop made them, so that the id indexes grew at random places as a shop's do.
// The turns are closed; the shop's open turn is checkout_shop.h's.
#include <algorithm>
#include <string>
#include <vector>

#include "checkout_shop.h"

namespace tarvex::bench {

inline constexpr int kHistorySalesPerDay = 548;
inline constexpr int kHistoryMenu = 40;  // product-0 to product-39; the cart sells the first ten

/// A new random version-4 UUID, in SQL.
inline std::string randomUuidSql() {
  return "lower(printf('%s-%s-4%s-%s%s-%s', hex(randomblob(4)), hex(randomblob(2)), substr(hex(randomblob(2)), 2), "
         "substr('89ab', 1 + abs(random() % 4), 1), substr(hex(randomblob(2)), 2), hex(randomblob(6))))";
}

/// The menu beyond the cart's ten products, then `sales` sales of `cart` by
/// `userId`, the last day's ending a day ago.
inline std::vector<std::string> checkoutHistorySql(const BenchCart& cart, const std::string& userId, int sales) {
  const int days = std::max(1, (sales + kHistorySalesPerDay - 1) / kHistorySalesPerDay);
  const std::string count = std::to_string(sales);
  const std::string dayStart =
      "(strftime('%s', 'now') / 86400 - 1 - " + std::to_string(days) + " + day) * 86400";  // midnight of the day
  const std::string uuid = randomUuidSql();
  std::vector<std::string> sql;
  for (int i = kCheckoutLines; i < kHistoryMenu; ++i) {
    sql.push_back("INSERT INTO products (id, name, stock) VALUES ('" + checkoutProductId(i) + "', 'P" +
                  std::to_string(i) + "', 1e12)");
  }
  sql.push_back("CREATE TEMP TABLE history_days (day INTEGER PRIMARY KEY, turn TEXT NOT NULL, start INTEGER NOT NULL)");
  sql.push_back("WITH RECURSIVE d(day) AS (SELECT 0 UNION ALL SELECT day + 1 FROM d WHERE day + 1 < " +
                std::to_string(days) + ") INSERT INTO history_days SELECT day, " + uuid + ", " + dayStart +
                " + 8 * 3600 FROM d");
  sql.push_back(
      "INSERT INTO working_turns (id, opened_by_user_id, closed_by_user_id, start_time, end_time, initial_cash, "
      "accumulated_sales, tax_amount, declared_cash) SELECT turn, '" + userId + "', '" + userId +
      "', start, start + 14 * 3600, 100.0, 0.0, 0.0, 100.0 FROM history_days ORDER BY day");
  sql.push_back("CREATE TEMP TABLE history_sales (i INTEGER PRIMARY KEY, id TEXT NOT NULL, turn TEXT NOT NULL, "
                "at INTEGER NOT NULL)");
  sql.push_back("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < " + count +
                ") INSERT INTO history_sales SELECT n.i, " + uuid + ", d.turn, d.start + (n.i % " +
                std::to_string(kHistorySalesPerDay) + ") * 90 FROM n JOIN history_days d ON d.day = n.i / " +
                std::to_string(kHistorySalesPerDay));
  // Each sale: five lines of two at 2.0, 16 % tax, paid in cash.
  sql.push_back("INSERT INTO sales (id, subtotal, tax_rate, tax_amount, total, payment_method, amount_paid, change, "
                "working_turn_id, served_by_user_id, created_at) SELECT id, 20.0, 16.0, 3.2, 23.2, 'cash', 25.0, 1.8, "
                "turn, '" + userId + "', at FROM history_sales ORDER BY i");
  sql.push_back("INSERT INTO sale_items (id, sale_id, product_id, quantity, price, total) SELECT " + uuid +
                ", h.id, 'product-' || ((h.i * 7 + k.k * 11) % " + std::to_string(kHistoryMenu) +
                "), 2, 2.0, 4.0 FROM history_sales h CROSS JOIN (SELECT 0 AS k UNION ALL SELECT 1 UNION ALL SELECT 2 "
                "UNION ALL SELECT 3 UNION ALL SELECT 4) k ORDER BY h.i, k.k");
  sql.push_back("INSERT INTO pre_sales (id, cart_instance_id, sale_id, status, created_at, updated_at) SELECT " + uuid +
                ", '" + cart.id + "', id, 'paid', at, at FROM history_sales ORDER BY i");
  sql.push_back("DROP TABLE history_sales");
  sql.push_back("DROP TABLE history_days");
  return sql;
}

}  // namespace tarvex::bench
