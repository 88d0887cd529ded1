// links: tarvex_data
// SPDX-License-Identifier: MIT
// A point read by key and a batch of inserts in one transaction, through the
// database layer beside the same rows on a raw SQLite connection, paired:
// each iteration runs the layer's operation, the raw one and an empty worker
// job (one round trip to the worker and back through the main loop), each
// timed on its own, so a busy machine slows all three alike. The counters:
//   layer, raw, trip   seconds per operation (per row for the batch)
//   job                the layer's work on the worker alone, timed there
//   ratio              layer / raw; job_ratio: job / raw
//   budget             layer / (2 × raw + one round trip); at most 1 is the aim
// What the layer costs beyond `job` is the dispatch: the round trip, the
// coroutine frames, the announcement.
// The inserts run synced (as the program runs) and without syncing, which
// leaves the cost of the statements and the worker.
#include <benchmark/benchmark.h>
#include <glib.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/utils/uuid.h"
#include "data/daos/dao_rows.h"
#include "data/database/app_database.h"
#include "data/database/schema_hooks.h"
#include "data/tables/table_writes.h"
#include "data/sqlite/connection.h"
#include "data/sqlite/statement.h"
#include "data/sqlite/transaction.h"
#include "data/tables/payment_methods.h"

namespace {

using namespace tarvex;
using bench::BenchFolder;
using bench::runOnMainLoop;
using Clock = std::chrono::steady_clock;

constexpr int kBatch = 500;
constexpr int kRows = 1000;

std::unique_ptr<AppDatabase> openDatabase(const BenchFolder& folder, bool synced = true) {
  auto db = std::make_unique<AppDatabase>(AppDatabase::Options{folder.file("layer.sqlite"), makeAppSchemaHooks(), false});
  runOnMainLoop(db->customStatement("SELECT 1"));  // the opening sequence, outside the timing
  if (!synced) runOnMainLoop(db->customStatement("PRAGMA synchronous = OFF"));
  return db;
}

// The pragmas the layer sets when it opens the file.
sqlite::Connection openRaw(const BenchFolder& folder, bool synced = true) {
  sqlite::Connection raw(folder.file("raw.sqlite"), sqlite::OpenMode::readWriteCreate);
  raw.exec("PRAGMA busy_timeout = 5000");
  raw.exec("PRAGMA journal_mode = WAL");
  raw.exec("PRAGMA temp_store = MEMORY");
  raw.exec("PRAGMA foreign_keys = ON");
  if (!synced) raw.exec("PRAGMA synchronous = OFF");
  createAllTables(raw);
  return raw;
}

// The three sides of one pairing, timed separately.
struct Paired {
  double layer = 0;
  double raw = 0;
  double trip = 0;
  double job = 0;

  template <class F>
  static double seconds(F&& f) {
    const auto start = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - start).count();
  }

  void report(benchmark::State& state, double perIteration) const {
    const double n = static_cast<double>(state.iterations()) * perIteration;
    state.counters["layer"] = layer / n;
    state.counters["raw"] = raw / n;
    state.counters["trip"] = trip / static_cast<double>(state.iterations());
    state.counters["job"] = job / n;
    state.counters["ratio"] = layer / raw;
    state.counters["job_ratio"] = job / raw;
    state.counters["budget"] = layer / (2 * raw + trip);
    state.SetItemsProcessed(static_cast<std::int64_t>(n));
  }
};

void roundTrip(AppDatabase& db) {
  runOnMainLoop(db.run({}, [](DatabaseSession&) { return 0; }));
}

// With repetitions, the fastest run beside the median: a busy machine mostly
// delays the worker's wake-ups.
void pairedRuns(benchmark::internal::Benchmark* run) {
  run->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

constexpr const char* kSelectById = "SELECT * FROM \"payment_methods\" WHERE id = ?";

std::string rowId(int i) { return "id-" + std::to_string(i); }

PaymentMethod readRaw(sqlite::Statement& select, const std::string& id) {
  select.reset();
  select.bind(1, id);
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
  if (!select.isNull(9)) row.updatedAt = DateTime::fromSeconds(select.columnInt64(9));
  return row;
}

// The data-access objects' read by id: one worker job, the row read as its type.
void BM_PointRead(benchmark::State& state) {
  BenchFolder folder;
  auto db = openDatabase(folder);
  sqlite::Connection raw = openRaw(folder);
  runOnMainLoop(db->runInTransaction({"payment_methods"}, [](DatabaseSession& session) {
    for (int i = 0; i < kRows; ++i) {
      const sqlite::SqlValue key[] = {rowId(i)};
      session.execute("INSERT INTO payment_methods (id, label) VALUES (?, 'Method')", key);
    }
  }));
  {
    sqlite::Transaction transaction(raw);
    for (int i = 0; i < kRows; ++i) {
      const sqlite::SqlValue key[] = {rowId(i)};
      raw.execute("INSERT INTO payment_methods (id, label) VALUES (?, 'Method')", key);
    }
    transaction.commit();
  }
  sqlite::Statement select(raw, kSelectById);
  Paired paired;
  int i = 0;
  for (auto _ : state) {
    const std::string id = rowId(i++ % kRows);
    paired.layer += Paired::seconds([&] { benchmark::DoNotOptimize(runOnMainLoop(selectById(db->paymentMethods(), id))); });
    paired.raw += Paired::seconds([&] { benchmark::DoNotOptimize(readRaw(select, id)); });
    paired.trip += Paired::seconds([&] { roundTrip(*db); });
    runOnMainLoop(db->run({}, [&](DatabaseSession& session) {
      paired.job += Paired::seconds([&] {
        const sqlite::SqlValue key[] = {id};
        benchmark::DoNotOptimize(singleRowAs<PaymentMethod>(session.select(kSelectById, key)));
      });
      return 0;
    }));
  }
  paired.report(state, 1);
}
BENCHMARK(BM_PointRead)->Apply(pairedRuns)->Unit(benchmark::kMicrosecond);

// A job's checked insert: the write rules, the client defaults (a new id), the row.
void insertThroughLayer(DatabaseSession& session, const PaymentMethodsCompanion& values) {
  ColumnValues columns = values.toColumns();
  checkIntegrity(paymentMethodsTableInfo(), columns, /*inserting=*/true, [&] { return values.toString(); });
  addClientDefaults(paymentMethodsTableInfo(), columns, session.stamps());
  insertRow(session, paymentMethodsTableInfo(), columns);
}

void BM_InsertBatchInTransaction(benchmark::State& state) {
  const bool synced = state.range(0) != 0;
  BenchFolder folder;
  auto db = openDatabase(folder, synced);
  sqlite::Connection raw = openRaw(folder, synced);
  sqlite::Statement insert(raw, "INSERT INTO \"payment_methods\" (\"id\", \"label\") VALUES (?, ?)");
  Paired paired;
  int n = 0;
  for (auto _ : state) {
    paired.layer += Paired::seconds([&] {
      runOnMainLoop(db->runInTransaction({"payment_methods"}, [&](DatabaseSession& session) {
        paired.job += Paired::seconds([&] {
          for (int i = 0; i < kBatch; ++i) {
            insertThroughLayer(session, PaymentMethodsCompanion::insert("Method " + std::to_string(n + i)));
          }
        });
      }));
    });
    paired.raw += Paired::seconds([&] {
      sqlite::Transaction transaction(raw);
      for (int i = 0; i < kBatch; ++i) {
        insert.reset();
        insert.bind(1, generateUuid());
        insert.bind(2, "Method " + std::to_string(n + i));
        insert.run();
      }
      transaction.commit();
    });
    paired.trip += Paired::seconds([&] { roundTrip(*db); });
    n += kBatch;
  }
  paired.report(state, kBatch);
}
BENCHMARK(BM_InsertBatchInTransaction)->ArgName("synced")->Arg(1)->Arg(0)->Apply(pairedRuns)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
