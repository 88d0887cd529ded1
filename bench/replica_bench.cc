// links: tarvex_network
// SPDX-License-Identifier: MIT
// A client's replica written by ClientDatabaseOperations, each run on a fresh
// database file of its own; the inputs are built before the timing.
// - BM_ApplyFullSync: applyFullSync of the snapshot of a server database with
//   50,000 sale lines (10,000 sales of 5 lines in one turn), as
//   MutationService::getConsistentSnapshot gives it. peak_rss_MB is the
//   largest growth of the process's peak resident set over one apply (see
//   PeakMemory), the snapshot itself already in memory before it starts.
// - BM_ApplyDeltaPage: applyOperations of 1,000 change-log entries, read from
//   a server database after checkouts of 10-line carts (sales, their lines,
//   stock, pre-sales), customers created and updated and stock movements
//   registered, all through MutationService as commands; each entry becomes
//   its operation as a client reads it from a deltaResponse. The replica has
//   the server's snapshot from before those commands.
// Google Benchmark's Time is the mean; the counters give the median and the
// 90th percentile of the runs in milliseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_support.h"
#include "checkout_shop.h"
#include "core/security/password_hasher.h"
#include "data/database/app_database.h"
#include "data/tables/users.h"
#include "data/types/date_time.h"
#include "network/client/replica_engine.h"
#include "network/providers/sync_inbound.h"
#include "network/server/transport/change_broadcast_rules.h"
#include "network/server/commands/mutation_service.h"
#include "network/sync/actor_principal.h"
#include "network/sync/command.h"
#include "sale_history.h"

namespace {

using namespace tarvex;
using bench::BenchFolder;
using bench::runOnMainLoop;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kDeltaEntries = 1'000;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void reportMilliseconds(benchmark::State& state, const std::vector<double>& milliseconds) {
  state.counters["median_ms"] = bench::percentile(milliseconds, 0.5);
  state.counters["p90_ms"] = bench::percentile(milliseconds, 0.9);
}

// A server's database with the administrator "ana" and its mutation service.
class BenchServerDatabase {
 public:
  BenchServerDatabase() {
    runOnMainLoop(database_->users().insert(
        UsersCompanion::insert("ana", PasswordHasher::hash("secret"), {.id = "u-ana", .role = UserRole::admin})));
  }
  ~BenchServerDatabase() { runOnMainLoop(database_->close()); }

  AppDatabase& database() { return *database_; }
  MutationService& mutation() { return mutation_; }
  Json snapshot() { return runOnMainLoop(mutation_.getConsistentSnapshot()).data; }

 private:
  BenchFolder folder_;
  std::shared_ptr<AppDatabase> database_ = std::make_shared<AppDatabase>(
      AppDatabase::Options{folder_.file("server.sqlite"), nullptr, false});
  MutationService mutation_{database_};
};

// A fresh client database, one per run.
class BenchReplica {
 public:
  BenchReplica() : replica_(database_) {}
  ~BenchReplica() { runOnMainLoop(database_->close()); }
  ClientDatabaseOperations& replica() { return replica_; }
  std::int64_t count(const std::string& table) {
    return runOnMainLoop(database_->run({}, [table](DatabaseSession& session) {
      return std::get<std::int64_t>(session.select("SELECT COUNT(*) FROM " + table).front().at(0));
    }));
  }

 private:
  BenchFolder folder_;
  std::shared_ptr<AppDatabase> database_ = std::make_shared<AppDatabase>(
      AppDatabase::Options{folder_.file("client.sqlite"), nullptr, false});
  ClientDatabaseOperations replica_;
};

void BM_ApplyFullSync(benchmark::State& state) {
  Json snapshot;
  {
    BenchServerDatabase server;
    bench::seedSaleHistory(server.database(), "u-ana");
    snapshot = server.snapshot();
  }
  const std::size_t snapshotBytes = snapshot.dump().size();

  std::vector<double> milliseconds;
  double peak = 0.0;
  bool peakReset = true;
  std::int64_t saleLines = 0;
  for (auto _ : state) {
    BenchReplica client;
    Json tables = snapshot;
    const bench::PeakMemory memory;
    const auto start = Clock::now();
    runOnMainLoop(client.replica().applyFullSync(std::move(tables)));
    const double seconds = secondsSince(start);
    peak = std::max(peak, memory.growthMegabytes());
    peakReset = peakReset && memory.resetWorked();
    state.SetIterationTime(seconds);
    milliseconds.push_back(seconds * 1e3);
    saleLines = client.count("sale_items");
  }
  state.counters["peak_rss_MB"] = peak;
  state.counters["peak_reset"] = peakReset ? 1 : 0;
  state.counters["sale_lines"] = static_cast<double>(saleLines);
  state.counters["snapshot_MB"] = static_cast<double>(snapshotBytes) / 1e6;
  reportMilliseconds(state, milliseconds);
}
BENCHMARK(BM_ApplyFullSync)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- A delta page of mixed changes ------------------------------------------------

const std::vector<bench::BenchCart> kCarts = {{"cart", "first"}};

Json checkoutData(const std::string& preSaleId) {
  Json items = Json::array();
  for (int i = 0; i < bench::kCheckoutLines; ++i) {
    items.push_back(Json{{"productId", bench::checkoutProductId(i)}, {"quantity", 2}, {"price", 2.0}, {"total", 4.0}});
  }
  return Json{{"items", std::move(items)},   {"subtotal", 40.0},        {"discount", 0.0},
              {"taxRate", 16.0},             {"taxAmount", 6.4},        {"taxBreakdown", bench::checkoutTaxBreakdown().toJson()},
              {"total", 46.4},               {"paymentMethod", "cash"}, {"amountPaid", 50.0},
              {"change", 3.6},               {"exchangeRate", 1.0},     {"workingTurnId", "turn"},
              {"servedByUserId", "u-ana"},   {"cartInstanceId", "cart"}, {"preSaleId", preSaleId}};
}

CommandResult executed(MutationService& mutation, Command command, const ActorPrincipal& actor) {
  CommandResult result = runOnMainLoop(mutation.execute(std::move(command), actor));
  if (!result.success) throw std::runtime_error("command failed: " + result.errorMessage.value_or(""));
  return result;
}

struct DeltaInput {
  Json baseSnapshot;                ///< the server before the commands
  std::vector<Operation> operations;  ///< the first kDeltaEntries changes after it
  std::map<std::string, int> entityTypes;
};

DeltaInput buildDeltaInput() {
  BenchServerDatabase server;
  for (const std::string& sql : bench::checkoutShopSql("u-ana", kCarts)) {
    runOnMainLoop(server.database().customStatement(sql));
  }
  DeltaInput input;
  input.baseSnapshot = server.snapshot();
  MutationService& mutation = server.mutation();
  const std::int64_t from = runOnMainLoop(mutation.getLastSeq());
  const ActorPrincipal actor{.userId = "u-ana", .userName = "ana", .role = UserRole::admin,
                             .deviceId = "bench", .connectionId = "bench"};

  std::string preSale = "first";
  int round = 0;
  while (runOnMainLoop(mutation.getLastSeq()) - from < static_cast<std::int64_t>(kDeltaEntries)) {
    ++round;
    runOnMainLoop(server.database().customStatement(bench::refillCartsSql(kCarts)));
    const CommandResult sale = executed(mutation, Command::custom("checkout", "sale", checkoutData(preSale)), actor);
    preSale = sale.resultData.value()["newPreSaleId"].get<std::string>();
    for (int c = 0; c < 3; ++c) {
      const std::string id = "customer-" + std::to_string(round) + "-" + std::to_string(c);
      executed(mutation, Command::create(Json{{"id", id}, {"name", "Cliente " + id}}, "customer"), actor);
      if (c == 0) continue;
      executed(mutation,
               Command::update(Json{{"id", id}, {"name", "Cliente " + id}, {"phone", "555-01" + std::to_string(c)}},
                               id, "customer"),
               actor);
    }
    for (int m = 0; m < 2; ++m) {
      const Json movement{{"entityType", "product"},
                          {"entityId", bench::checkoutProductId(m + round % 8)},
                          {"movementType", "adjustment"},
                          {"quantity", 1.0},
                          {"reason", "recuento"},
                          {"userId", "u-ana"},
                          {"workingTurnId", "turn"}};
      executed(mutation, Command::custom("registerMovement", "stockMovement", movement), actor);
    }
  }

  // The entries as the server's deltaResponse carries them, and each one's operation on the client.
  const DateTime now = DateTime::now();
  std::int64_t seq = from;
  while (input.operations.size() < kDeltaEntries) {
    const std::vector<SyncLog> page = runOnMainLoop(mutation.getEntriesSince(seq));
    if (page.empty()) break;
    for (const SyncLog& row : page) {
      seq = row.id;
      if (input.operations.size() == kDeltaEntries) break;
      Json payload = nullptr;
      if (!row.payload.empty()) {
        Json decoded = Json::parse(row.payload);
        if (decoded.is_object()) payload = sanitizeChangeData(row.entityType, decoded);
      }
      const Json entry{{"id", row.id},
                       {"commandType", row.commandType},
                       {"opType", row.opType},
                       {"entityType", row.entityType},
                       {"entityId", row.entityId ? Json(*row.entityId) : Json(nullptr)},
                       {"payload", std::move(payload)},
                       {"createdAt", row.createdAt.toIso8601()}};
      input.operations.push_back(operationFromDeltaEntry(entry, now));
      ++input.entityTypes[row.entityType + ":" + row.opType];
    }
  }
  return input;
}

void BM_ApplyDeltaPage(benchmark::State& state) {
  const DeltaInput input = buildDeltaInput();
  std::vector<double> milliseconds;
  for (auto _ : state) {
    BenchReplica client;
    runOnMainLoop(client.replica().applyFullSync(input.baseSnapshot));
    std::vector<Operation> operations = input.operations;
    const auto start = Clock::now();
    runOnMainLoop(client.replica().applyOperations(std::move(operations)));
    const double seconds = secondsSince(start);
    state.SetIterationTime(seconds);
    milliseconds.push_back(seconds * 1e3);
  }
  state.counters["entries"] = static_cast<double>(input.operations.size());
  for (const auto& [type, count] : input.entityTypes) state.counters[type] = count;
  reportMilliseconds(state, milliseconds);
}
BENCHMARK(BM_ApplyDeltaPage)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
