// SPDX-License-Identifier: MIT
#pragma once
// The busy café: the demo café at sixteen times its trade (about 27,000
// sales and 48,000 lines in six months), built by the demo generator into a
// scratch file once per benchmark run. Where the size of the catalogue
// matters, `busyCafeWithCatalogue()` gives the same shop with 50,000
// products (the demo's own and never-sold ones).
#include <cstdint>
#include <memory>
#include <string>

#include "bench_support.h"
#include "data/session/database_session.h"
#include "demo_shop.h"

namespace tarvex::bench {

inline constexpr int kBusyCafeTradeScale = 16;
inline constexpr int kBusyCafeProducts = 50'000;

/// Products "Catalogue n" until the shop holds `total` of them, in one job.
inline void fillCatalogue(AppDatabase& db, int total) {
  runOnMainLoop(db.run({"products"}, [total](DatabaseSession& session) {
    const auto rows = session.select("SELECT COUNT(*) FROM products");
    const std::int64_t missing = total - std::get<std::int64_t>(rows.front().at(0));
    if (missing <= 0) return;
    const sqlite::SqlValue count[] = {missing};
    session.execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO products (id, name, code, unitary_price_buy, unitary_price_sell, stock) "
        "SELECT 'catalogue-' || i, 'Catalogue ' || i, 'CAT' || i, 1.0 + i % 9, 3.0 + i % 11, 20 FROM n",
        count);
  }));
}

struct BusyCafe {
  explicit BusyCafe(int products = 0)
      : db(buildDemoShop(path, 20260512, now, nullptr, kBusyCafeTradeScale)) {
    if (products > 0) fillCatalogue(*db, products);
  }
  BusyCafe(const BusyCafe&) = delete;
  BusyCafe& operator=(const BusyCafe&) = delete;

  BenchFolder folder;
  std::string path = folder.file("busy.sqlite");
  DateTime now = DateTime::now();
  std::shared_ptr<AppDatabase> db;
};

inline BusyCafe& busyCafe() {
  static BusyCafe cafe;
  return cafe;
}

inline BusyCafe& busyCafeWithCatalogue() {
  static BusyCafe cafe(kBusyCafeProducts);
  return cafe;
}

}  // namespace tarvex::bench
