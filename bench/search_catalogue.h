// SPDX-License-Identifier: MIT
#pragma once
// The catalogue the point-of-sale benchmarks search: product "p<i>" named
// after one of eight words and its number, coded "CODE-<100000 + i>",
// inactive when i is a multiple of ten, in the category "drinks" when a
// multiple of three.
#include <cstdint>
#include <string>

#include "bench_support.h"
#include "data/database/app_database.h"
#include "data/session/database_session.h"

namespace tarvex::bench {

inline constexpr const char* kSearchCatalogueWords[] = {"Café", "Té", "Jugo", "Pan", "Galleta", "Empanada", "Agua", "Torta"};

/// The active products of a catalogue of `products`.
constexpr int activeOfSearchCatalogue(int products) { return products - (products + 9) / 10; }

inline void fillSearchCatalogue(AppDatabase& database, int products) {
  runOnMainLoop(database.runInTransaction({"product_categories", "products"}, [products](DatabaseSession& session) {
    session.execute("INSERT INTO product_categories (id, name) VALUES ('drinks', 'Bebidas')");
    for (int i = 0; i < products; ++i) {
      const std::string name = std::string(kSearchCatalogueWords[i % 8]) + " número " + std::to_string(i);
      const sqlite::SqlValue values[] = {
          sqlite::SqlValue("p" + std::to_string(i)), sqlite::SqlValue(name),
          sqlite::SqlValue("CODE-" + std::to_string(100000 + i)),
          i % 3 == 0 ? sqlite::SqlValue(std::string("drinks")) : sqlite::SqlValue(nullptr),
          sqlite::SqlValue(static_cast<std::int64_t>(i % 10 != 0))};
      session.execute(
          "INSERT INTO products (id, name, code, unitary_price_sell, stock, category_id, active) "
          "VALUES (?, ?, ?, 2.5, 1e12, ?, ?)",
          values);
    }
  }));
}

}  // namespace tarvex::bench
