// links: tarvex_repositories
// SPDX-License-Identifier: MIT
// The checkout of a 10-line cart (half the products with a two-ingredient
// recipe) through LocalSalesRepository, as the cart's state holder calls it,
// beside the same checkout through SalesDao directly: what the repository
// layer adds. Both run on the same database file, on two carts of their own,
// in turns (the order swapped every iteration); the counters give the median
// of each side and their ratio. synced:1 with "PRAGMA synchronous = FULL"
// (the program's setting), synced:0 with OFF, which leaves only the cost of
// the statements and of the trips to the worker.
// Between iterations, outside the timing, both carts get their lines back
// and the paid pre-sales are removed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/utils/uuid.h"
#include "data/daos/sales_dao.h"
#include "data/database/app_database.h"
#include "data/database/schema_hooks.h"
#include "network/sync/sync_interceptor.h"
#include "repositories/sales/local_sales_repository.h"

namespace {

using namespace tarvex;
using bench::BenchFolder;
using bench::runOnMainLoop;

constexpr int kLines = 10;

std::string productId(int i) { return "product-" + std::to_string(i); }

std::vector<std::string> shopStatements() {
  std::vector<std::string> sql{
      "INSERT INTO users (id, name, password) VALUES ('ana', 'Ana', 'x')",
      "INSERT INTO working_turns (id, opened_by_user_id, start_time, initial_cash) VALUES ('turn', 'ana', 0, 0.0)",
      "INSERT INTO payment_methods (id, label) VALUES ('cash', 'Efectivo')",
      "INSERT INTO ingredients (id, name, unitary_price_buy, stock, stock_min, unit) "
      "VALUES ('milk', 'Leche', 1.0, 1e12, 0.0, 'l'), ('beans', 'Café', 1.0, 1e12, 0.0, 'g')",
      "INSERT INTO cart_instances (id, user_id, name) VALUES ('repository', 'ana', 'A'), ('dao', 'ana', 'B')",
      "INSERT INTO pre_sales (id, cart_instance_id, status) VALUES ('repository-first', 'repository', 'active'), "
      "('dao-first', 'dao', 'active')",
  };
  for (int i = 0; i < kLines; ++i) {
    sql.push_back("INSERT INTO products (id, name, stock) VALUES ('" + productId(i) + "', 'P" + std::to_string(i) +
                  "', 1e12)");
    if (i % 2 != 0) continue;
    sql.push_back("INSERT INTO product_ingredients (product_id, ingredient_id, quantity) VALUES ('" + productId(i) +
                  "', 'milk', 0.25), ('" + productId(i) + "', 'beans', 2.0)");
  }
  return sql;
}

std::string refillSql() {
  std::string sql = "DELETE FROM pre_sales WHERE status = 'paid'; "
                    "INSERT INTO cart_items (cart_instance_id, product_id, quantity, id) VALUES ";
  bool first = true;
  for (const char* cart : {"repository", "dao"}) {
    for (int i = 0; i < kLines; ++i) {
      sql += (first ? "('" : ", ('") + std::string(cart) + "', '" + productId(i) + "', 2, '" + generateUuid() + "')";
      first = false;
    }
  }
  return sql;
}

Checkout cartCheckout(const std::string& cartId, const std::string& preSaleId) {
  NewSale sale{.workingTurnId = "turn", .paymentMethod = "cash", .total = 46.4, .amountPaid = 50.0,
               .change = 3.6, .subtotal = 40.0, .taxRate = 16.0, .taxAmount = 6.4,
               .taxBreakdown = SaleTaxBreakdown{{{.taxId = "iva", .name = "IVA", .rate = 16.0, .amount = 6.4}}},
               .servedByUserId = "ana"};
  for (int i = 0; i < kLines; ++i) {
    sale.items.push_back({.price = 2.0, .productId = productId(i), .quantity = 2, .total = 4.0});
  }
  return {.sale = std::move(sale), .cartInstanceId = cartId, .preSaleId = preSaleId};
}

void BM_RepositoryCheckout(benchmark::State& state) {
  const bool synced = state.range(0) == 1;
  BenchFolder folder;
  auto db = std::make_shared<AppDatabase>(AppDatabase::Options{folder.file("shop.sqlite"), makeAppSchemaHooks(), false});
  runOnMainLoop(db->customStatement(synced ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = OFF"));
  for (const std::string& sql : shopStatements()) runOnMainLoop(db->customStatement(sql));
  LocalSalesRepository repository(std::shared_ptr<SalesDao>(db, &db->salesDao()),
                                  std::make_shared<SyncInterceptor>(nullptr), [] { return std::nullopt; });

  std::string repositoryPreSale = "repository-first";
  std::string daoPreSale = "dao-first";
  bench::TimedInTurns turns;
  for (auto _ : state) {
    runOnMainLoop(db->customStatement(refillSql()));
    Checkout viaRepository = cartCheckout("repository", repositoryPreSale);
    Checkout viaDao = cartCheckout("dao", daoPreSale);
    state.SetIterationTime(turns.run(
        [&] { repositoryPreSale = runOnMainLoop(repository.checkout(std::move(viaRepository))).preSaleId; },
        [&] { daoPreSale = runOnMainLoop(db->salesDao().checkout(std::move(viaDao))).preSaleId; }));
  }
  state.counters["repository_us"] = turns.firstMedian();
  state.counters["dao_us"] = turns.secondMedian();
  state.counters["ratio"] = turns.ratio();
  runOnMainLoop(db->close());
}
BENCHMARK(BM_RepositoryCheckout)->ArgName("synced")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
