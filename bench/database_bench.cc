// links: tarvex_data
// SPDX-License-Identifier: MIT
// Statements through the database worker beside the same statements on a raw
// SQLite connection: a simple insert (many in one transaction) and a point
// read by key. The worker's cost is the round trip to its thread and back
// through the main loop; the ratio of the two rates is the price of never
// blocking the UI.
#include <benchmark/benchmark.h>
#include <glib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench_support.h"
#include "data/database/app_database.h"
#include "data/database/schema_hooks.h"
#include "data/sqlite/connection.h"
#include "data/sqlite/statement.h"
#include "data/sqlite/transaction.h"
#include "data/tables/payment_methods.h"

namespace {

using namespace tarvex;
using bench::BenchFolder;
using bench::runOnMainLoop;

constexpr int kBatch = 500;


std::unique_ptr<AppDatabase> openDatabase(const BenchFolder& folder) {
  auto db = std::make_unique<AppDatabase>(AppDatabase::Options{folder.file("worker.sqlite"), makeAppSchemaHooks(), false});
  runOnMainLoop(db->customStatement("SELECT 1"));  // the opening sequence, outside the timing
  return db;
}

sqlite::Connection openRaw(const BenchFolder& folder) {
  sqlite::Connection raw(folder.file("raw.sqlite"), sqlite::OpenMode::readWriteCreate);
  raw.exec("PRAGMA busy_timeout = 5000");
  raw.exec("PRAGMA journal_mode = WAL");
  createAllTables(raw);
  return raw;
}

void BM_WorkerInsertInTransaction(benchmark::State& state) {
  BenchFolder folder;
  auto db = openDatabase(folder);
  int n = 0;
  for (auto _ : state) {
    const int first = n;
    n += kBatch;
    runOnMainLoop(db->runInTransaction({"payment_methods"}, [first](DatabaseSession& session) {
      for (int i = 0; i < kBatch; ++i) {
        const std::string label = "Method " + std::to_string(first + i);
        session.execute("INSERT INTO payment_methods (id, label) VALUES (?, ?)",
                        std::vector<sqlite::SqlValue>{label, label});
      }
    }));
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_WorkerInsertInTransaction)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RawInsertInTransaction(benchmark::State& state) {
  BenchFolder folder;
  sqlite::Connection raw = openRaw(folder);
  sqlite::Statement insert(raw, "INSERT INTO \"payment_methods\" (\"id\", \"label\") VALUES (?, ?)");
  int n = 0;
  for (auto _ : state) {
    sqlite::Transaction transaction(raw);
    for (int i = 0; i < kBatch; ++i) {
      insert.reset();
      insert.bind(1, "id-" + std::to_string(n));
      insert.bind(2, "Method " + std::to_string(n++));
      insert.run();
    }
    transaction.commit();
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_RawInsertInTransaction)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WorkerPointRead(benchmark::State& state) {
  BenchFolder folder;
  auto db = openDatabase(folder);
  for (int i = 0; i < 1000; ++i) {
    runOnMainLoop(db->paymentMethods().insert(
        PaymentMethodsCompanion::insert("Method", {.id = std::string("id-" + std::to_string(i))})));
  }
  int i = 0;
  for (auto _ : state) {
    auto rows = runOnMainLoop(db->customSelect("SELECT * FROM \"payment_methods\" WHERE \"id\" = ?",
                                               {std::string("id-" + std::to_string(i++ % 1000))}));
    benchmark::DoNotOptimize(PaymentMethod::fromRow(rows.at(0)));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WorkerPointRead)->UseRealTime();

void BM_RawPointRead(benchmark::State& state) {
  BenchFolder folder;
  sqlite::Connection raw = openRaw(folder);
  {
    sqlite::Transaction transaction(raw);
    sqlite::Statement insert(raw, "INSERT INTO \"payment_methods\" (\"id\", \"label\") VALUES (?, 'Method')");
    for (int i = 0; i < 1000; ++i) {
      insert.reset();
      insert.bind(1, "id-" + std::to_string(i));
      insert.run();
    }
    transaction.commit();
  }
  sqlite::Statement select(raw, "SELECT * FROM \"payment_methods\" WHERE \"id\" = ?");
  int i = 0;
  for (auto _ : state) {
    select.reset();
    select.bind(1, "id-" + std::to_string(i++ % 1000));
    select.step();
    PaymentMethod row;
    row.id = select.columnText(0);
    row.label = select.columnText(1);
    row.iconCode = select.columnInt64(2);
    row.colorValue = select.columnInt64(3);
    row.requiresEvidence = select.columnInt64(4) != 0;
    row.isBuiltIn = select.columnInt64(5) != 0;
    row.active = select.columnInt64(6) != 0;
    row.sortOrder = select.columnInt64(7);
    row.createdAt = DateTime::fromSeconds(select.columnInt64(8));
    benchmark::DoNotOptimize(row);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RawPointRead)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
