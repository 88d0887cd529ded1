// links: tarvex_presentation
// SPDX-License-Identifier: MIT
// The audit log and the customers' summary over a shop's history:
//   AuditKeystroke     100,000 audit entries; one more typed character of the
//                      search ("s", "sa", "sal", "sale"): the filtered query
//                      (at most 100 rows, one worker job awaited from the main
//                      loop) and the summary of every listed entry, as the
//                      table sorts and shows them
//   AuditKeystrokeNothingFound  the same with a text no entry holds and a
//                      user chosen: the whole log read to answer nothing
//   CustomersSummary   180 days of 150 sales, two in three with one of 300
//                      customers: the summary's counts, total and best three,
//                      computed at every build of the screen
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench_support.h"
#include "data/daos/audit_logs_dao.h"
#include "data/database/app_database.h"
#include "data/database/schema_hooks.h"
#include "data/session/database_session.h"
#include "presentation/audit_log/audit_log_summary.h"
#include "presentation/customers/customers_state.h"

namespace {

using namespace tarvex;
using bench::BenchFolder;
using bench::runOnMainLoop;

constexpr int kAuditEntries = 100'000;

void seedAudit(DatabaseSession& s) {
  s.select("INSERT INTO users (id, name, password) VALUES ('ana', 'Ana', 'x'), ('leo', 'Leo', 'x')");
  const char* actions[] = {"create", "update", "delete", "sale", "return_", "login", "settingsChange"};
  const char* types[] = {"product", "customer", "sale", "saleReturn", "auth", "appSetting", "tax", "area"};
  const std::int64_t first = DateTime::now().secondsSinceEpoch() - 180 * 86400;
  for (int i = 0; i < kAuditEntries; ++i) {
    const sqlite::SqlValue row[] = {"e" + std::to_string(i), std::string(actions[i % 7]), std::string(types[i % 8]),
                                    "Total: " + std::to_string(i % 500) + ".50 - Detalle " + std::to_string(i),
                                    std::string(i % 2 == 0 ? "ana" : "leo"), first + i * 155};
    s.select("INSERT INTO audit_logs (id, action, entity_type, details, user_id, created_at) VALUES (?, ?, ?, ?, ?, ?)",
             row);
  }
}

struct AuditShop {
  BenchFolder folder;
  std::unique_ptr<AppDatabase> db =
      std::make_unique<AppDatabase>(AppDatabase::Options{folder.file("audit.sqlite"), makeAppSchemaHooks(), false});
  AuditShop() { runOnMainLoop(db->runInTransaction({}, [](DatabaseSession& s) { seedAudit(s); })); }
};

AuditShop& auditShop() {
  static AuditShop shop;
  return shop;
}

void BM_AuditKeystroke(benchmark::State& state) {
  AppDatabase& db = *auditShop().db;
  const std::string typed = std::string("sale").substr(0, static_cast<std::size_t>(state.range(0)));
  std::size_t rows = 0;
  for (auto _ : state) {
    auto list = runOnMainLoop(db.run({}, [typed](DatabaseSession& s) {
      return AuditLogsDao::getLogsOn(s, {.searchQuery = typed, .limit = 100});
    }));
    for (const AuditLog& entry : list) benchmark::DoNotOptimize(auditLogSummary(entry));
    rows = list.size();
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_AuditKeystroke)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);

// The slowest keystroke: a text no entry holds, so the query reads all of the
// log (one user chosen as well) before it answers with nothing.
void BM_AuditKeystrokeNothingFound(benchmark::State& state) {
  AppDatabase& db = *auditShop().db;
  std::size_t rows = 0;
  for (auto _ : state) {
    auto list = runOnMainLoop(db.run({}, [](DatabaseSession& s) {
      return AuditLogsDao::getLogsOn(s, {.userId = "ana", .searchQuery = "zqx", .limit = 100});
    }));
    rows = list.size();
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_AuditKeystrokeNothingFound)->Unit(benchmark::kMillisecond);

void BM_CustomersSummary(benchmark::State& state) {
  std::vector<Customer> customers;
  for (int c = 0; c < 300; ++c) customers.push_back({.id = "c" + std::to_string(c), .name = "Cliente " + std::to_string(c)});
  std::vector<Sale> sales;
  for (int i = 0; i < 180 * 150; ++i) {
    Sale sale;
    sale.id = "s" + std::to_string(i);
    sale.total = 5 + i % 40;
    if (i % 3 != 0) sale.customerId = "c" + std::to_string(i % 300);
    sales.push_back(std::move(sale));
  }
  for (auto _ : state) benchmark::DoNotOptimize(customerSalesSummary(customers, sales));
  state.counters["sales"] = static_cast<double>(sales.size());
}
BENCHMARK(BM_CustomersSummary)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
