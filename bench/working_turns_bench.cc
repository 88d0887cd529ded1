// links: tarvex_presentation
// SPDX-License-Identifier: MIT
// The shift screens over a shop with 180 days of sales, one shift a day, each
// a busy one (300 sales of 3 lines, 200 products of which 50 have a recipe):
//   ZReport          the Z report of the last closed shift
//   InventorySheet   its closing sheet: the stored snapshots, the four figure
//                    queries and the sheet's arithmetic
//   ShiftHistory     the history list of all 180 shifts, with their openers
// Each is one worker job awaited from the main loop, as the screens read them.
#include <benchmark/benchmark.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "bench_support.h"
#include "data/daos/sales_dao.h"
#include "data/daos/working_turns_dao.h"
#include "data/database/app_database.h"
#include "data/database/schema_hooks.h"
#include "data/session/database_session.h"
#include "presentation/working_turns_history/turn_details_providers.h"

namespace {

using namespace tarvex;
using bench::BenchFolder;
using bench::runOnMainLoop;

// Times three database reads against one shop file that is seeded once per process. The first
// benchmark to run builds the shop ahead of its timed loop, and later ones find it ready. Seeding
// goes from users, payment methods and ingredients to products, then shift by shift through
// snapshots, sales and sale lines. Each timed pass hands a job to the database and waits on the
// main loop for its result.
constexpr int kShopDays = 180;
constexpr int kSalesPerShift = 300;
constexpr int kLinesPerSale = 3;
constexpr int kShopProducts = 200;
constexpr int kShopRecipes = 50;

// Seeding and lookups both build ids here, so they match. Days count from 0, which makes turn-179
// the last shift.
std::string shopTurnId(int day) { return "turn-" + std::to_string(day); }

// Expects fresh tables, since the ids come from loop counters and a second run would repeat them.
// In all it writes 54,000 sales and 162,000 sale lines.
void seedShop(DatabaseSession& s) {
  s.select("INSERT INTO users (id, name, password) VALUES ('ana', 'Ana', 'x'), ('leo', 'Leo', 'x')");
  s.select("INSERT INTO payment_methods (id, label) VALUES ('cash', 'Efectivo'), ('house', 'Cuenta casa')");
  s.select("INSERT INTO ingredients (id, name, unitary_price_buy, stock, stock_min, unit) "
           "VALUES ('milk', 'Leche', 1, 1e6, 0, 'l'), ('beans', 'Café', 1, 1e6, 0, 'g')");
  auto items = nlohmann::ordered_json::array();
  for (int p = 0; p < kShopProducts; ++p) {
    const std::string id = "product-" + std::to_string(p);
    const sqlite::SqlValue product[] = {id, "Product " + std::to_string(p), "P" + std::to_string(p)};
    s.select("INSERT INTO products (id, name, code, stock, unitary_price_sell) VALUES (?, ?, ?, 1000, 2)", product);
    // With the round robin of the sale lines, each of these first 50 products sells 5 times a
    // shift: 250 lines that use 50 l of milk (250 × 0.2).
    if (p < kShopRecipes) {
      const sqlite::SqlValue recipe[] = {id};
      s.select("INSERT INTO product_ingredients (product_id, ingredient_id, quantity) VALUES (?, 'milk', 0.2)", recipe);
    }
    items.push_back({{"id", id}, {"name", "Product " + std::to_string(p)}, {"code", nullptr}, {"stock", 1000.0},
                     {"unit", "piece"}});
  }
  // Dumped once and stored for every shift, so opening and closing snapshots list the same stock
  // of 1000.
  const std::string snapshot = nlohmann::ordered_json{{"items", items}}.dump();
  // Day 0 starts 180 days ago; day 179 starts one day ago and ends 16 hours ago, so every shift is
  // already over.
  const std::int64_t firstDay = DateTime::now().secondsSinceEpoch() - std::int64_t{kShopDays} * 86400;
  for (int day = 0; day < kShopDays; ++day) {
    const std::string turn = shopTurnId(day);
    const std::int64_t start = firstDay + std::int64_t{day} * 86400;
    const sqlite::SqlValue row[] = {turn, day % 2 ? "ana" : "leo", start, start + 8 * 3600};
    s.select("INSERT INTO working_turns (id, opened_by_user_id, closed_by_user_id, start_time, end_time, initial_cash, "
             "declared_cash) VALUES (?1, ?2, ?2, ?3, ?4, 100, 100)",
             row);
    for (const char* type : {"initial", "final_"}) {
      const sqlite::SqlValue sheet[] = {turn + type, turn, std::string(type), snapshot, start};
      s.select("INSERT INTO working_turn_inventory_snapshots (id, working_turn_id, snapshot_type, snapshot_data, "
               "created_at) VALUES (?, ?, ?, ?, ?)",
               sheet);
    }
    for (int sale = 0; sale < kSalesPerShift; ++sale) {
      const std::string saleId = turn + "-sale-" + std::to_string(sale);
      // Sales 0, 20, 40 and so on go to the house account, 15 of 300. At one sale a minute the
      // last falls 299 minutes in, within the 8-hour shift.
      const sqlite::SqlValue header[] = {saleId, sale % 20 ? "cash" : "house", turn, start + sale * 60};
      // The total of 6 is 3 lines of one piece at 2, so it has to change together with
      // kLinesPerSale.
      s.select("INSERT INTO sales (id, total, payment_method, amount_paid, change, working_turn_id, created_at) "
               "VALUES (?, 6, ?, 6, 0, ?, ?)",
               header);
      for (int line = 0; line < kLinesPerSale; ++line) {
        // Lines walk through the products and wrap around: sale 66 takes products 198, 199 and 0.
        const sqlite::SqlValue item[] = {saleId + "-" + std::to_string(line), saleId,
                                         "product-" + std::to_string((sale * kLinesPerSale + line) % kShopProducts)};
        s.select("INSERT INTO sale_items (id, sale_id, product_id, quantity, price, total) VALUES (?, ?, ?, 1, 2, 2)",
                 item);
      }
    }
  }
}

struct BusyShop {
  // Declared before the database so that the folder exists when the file is opened and is removed
  // after the database is gone.
  BenchFolder folder;
  std::unique_ptr<AppDatabase> db =
      std::make_unique<AppDatabase>(AppDatabase::Options{folder.file("shop.sqlite"), makeAppSchemaHooks(), false});
  // One transaction spares SQLite a commit for each of the many thousand inserts.
  BusyShop() { runOnMainLoop(db->runInTransaction({}, [](DatabaseSession& s) { seedShop(s); })); }
};

// Google Benchmark may call a benchmark function several times to settle its iteration count; the
// static keeps those calls from seeding again.
BusyShop& busyShop() {
  static BusyShop shop;
  return shop;
}

void BM_ZReport(benchmark::State& state) {
  AppDatabase& db = *busyShop().db;
  const std::string turn = shopTurnId(kShopDays - 1);
  for (auto _ : state)
    benchmark::DoNotOptimize(
        runOnMainLoop(db.run({}, [turn](DatabaseSession& s) { return SalesDao::zReportOn(s, turn); })));
}
BENCHMARK(BM_ZReport)->Unit(benchmark::kMillisecond);

void BM_InventorySheet(benchmark::State& state) {
  AppDatabase& db = *busyShop().db;
  const std::string turn = shopTurnId(kShopDays - 1);
  for (auto _ : state) {
    // The snapshots, the four figure queries and the arithmetic share one job, so a pass pays for
    // a single trip to the worker.
    TurnSheet sheet = runOnMainLoop(db.run({}, [turn](DatabaseSession& s) {
      const TurnSheets sheets = readTurnSheetsOn(s, turn);
      TurnSheetFigures figures{.entries = readTurnEntriesOn(s, turn),
                               .waste = readTurnWasteOn(s, turn),
                               .houseAccount = readTurnHouseAccountConsumptionOn(s, turn),
                               .consumption = readTurnSalesConsumptionOn(s, turn)};
      return buildTurnSheet(sheets, InventorySnapshotType::final_, "", figures);
    }));
    benchmark::DoNotOptimize(sheet);
  }
}
BENCHMARK(BM_InventorySheet)->Unit(benchmark::kMillisecond);

// The default filter is passed as it is, and the row count grows with kShopDays.
void BM_ShiftHistory(benchmark::State& state) {
  AppDatabase& db = *busyShop().db;
  for (auto _ : state)
    benchmark::DoNotOptimize(runOnMainLoop(
        db.run({}, [](DatabaseSession& s) { return WorkingTurnsDao::getWorkingTurnsOn(s, WorkingTurnFilter{}); })));
}
BENCHMARK(BM_ShiftHistory)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
