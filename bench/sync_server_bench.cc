// links: tarvex_sync_test_client tarvex_network
// SPDX-License-Identifier: MIT
// The sync server over TLS on loopback, with the network tests' client at the
// other end of every session, in the same process and on the same main loop:
// each time includes the client's own side (TLS, frames, JSON) too.
// - BM_CommandRoundTrip: a signed-in session sends a customer update and
//   waits for its commandResult. synced:1 runs with the program's
//   "PRAGMA synchronous = FULL" (each commit syncs the WAL to the disk),
//   synced:0 with "PRAGMA synchronous = OFF", which leaves the server's work.
// - BM_ChangeFanOut: 20 signed-in sessions (the most the server takes); one
//   of them sends a customer update; the time until the last of the 20 (the
//   sender included) has received its changeEvent.
// - BM_Snapshot: a database with 50,000 sale lines (10,000 sales of 5 lines
//   in one turn). socket:0 is MutationService::getConsistentSnapshot and the
//   encoding of its chunks as the server sends them, in process; socket:1 a
//   snapshotRequest over a session until its snapshotEnd. peak_rss_MB is the
//   growth of the process's peak resident set over the iterations (see
//   PeakMemory): on the socket side it counts the client's parsed copy too.
// Google Benchmark's Time is the mean; the counters give the median and the
// 90th percentile of the iterations in milliseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/security/password_hasher.h"
#include "data/database/app_database.h"
#include "data/session/database_session.h"
#include "data/tables/users.h"
#include "data/types/date_time.h"
#include "network/server/mutation_service.h"
#include "network/server/support/sync_test_client.h"
#include "network/server/websocket_server.h"
#include "network/sync/command.h"
#include "network/sync/sync_message.h"
#include "support/main_loop_pump.h"

namespace {

using namespace tarvex;
using bench::BenchFolder;
using bench::runOnMainLoop;
using testing::TestSyncSocket;
using Clock = std::chrono::steady_clock;

constexpr int kFanOutSessions = 20;
constexpr int kSales = 10'000;
constexpr int kLinesPerSale = 5;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A started server over a database of its own, with the administrator "ana".
class BenchServer {
 public:
  explicit BenchServer(bool synced = true) {
    runOnMainLoop(database_->customStatement(synced ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = OFF"));
    runOnMainLoop(database_->users().insert(
        UsersCompanion::insert("ana", PasswordHasher::hash("secret"), {.id = "u-ana", .role = UserRole::admin})));
    WebSocketServerOptions options;
    options.port = 0;
    options.dataFolder = folder_.file("data");
    server_ = std::make_unique<WebSocketServer>(database_, nullptr, nullptr, std::nullopt, std::move(options));
    runOnMainLoop(server_->start());
  }
  ~BenchServer() {
    sessions_.clear();
    server_->dispose();
    runOnMainLoop(database_->close());
  }

  AppDatabase& database() { return *database_; }
  const std::shared_ptr<AppDatabase>& sharedDatabase() { return database_; }

  TestSyncSocket& signedInSession() {
    sessions_.push_back(TestSyncSocket::connect(server_->port(), server_->certificateFingerprint()));
    TestSyncSocket& session = *sessions_.back();
    if (!session.connected()) throw std::runtime_error("no session: " + session.connectError());
    session.hello();
    const Json answer = session.signIn("ana", "secret");
    if (answer["payload"]["success"] != true) throw std::runtime_error("sign-in refused: " + answer.dump());
    return session;
  }

 private:
  BenchFolder folder_;
  std::shared_ptr<AppDatabase> database_ = std::make_shared<AppDatabase>(
      AppDatabase::Options{folder_.file("my_database.sqlite"), nullptr, false});
  std::unique_ptr<WebSocketServer> server_;
  std::vector<std::unique_ptr<TestSyncSocket>> sessions_;
};

// The command message of a customer's create or update (the same path on the server).
Json customerCommand(const std::string& name) {
  Json command{{"id", generateCommandId()},
               {"type", "update"},
               {"entityType", "customer"},
               {"entityId", "c1"},
               {"data", Json{{"id", "c1"}, {"name", name}}},
               {"customAction", nullptr},
               {"timestamp", DateTime::now().toIso8601()}};
  return testing::clientMessage("command", Json{{"command", std::move(command)}});
}

// Sends one command and takes its answer; the change events before it are
// counted into `events` when given.
Json runCommand(TestSyncSocket& session, const std::string& name, std::size_t* events = nullptr) {
  session.send(customerCommand(name));
  std::vector<Json> before;
  Json result = session.nextOfType("commandResult", &before);
  if (result["commandResult"]["success"] != true) throw std::runtime_error("command failed: " + result.dump());
  if (events) *events = before.size();
  return result;
}

void reportMilliseconds(benchmark::State& state, const std::vector<double>& milliseconds) {
  state.counters["median_ms"] = bench::percentile(milliseconds, 0.5);
  state.counters["p90_ms"] = bench::percentile(milliseconds, 0.9);
}

void BM_CommandRoundTrip(benchmark::State& state) {
  BenchServer server(state.range(0) == 1);
  TestSyncSocket& session = server.signedInSession();
  for (int i = 0; i < 20; ++i) runCommand(session, "Luz " + std::to_string(i));  // warm-up

  std::vector<double> milliseconds;
  int n = 0;
  for (auto _ : state) {
    const Json message = customerCommand("Luz " + std::to_string(++n));
    const auto start = Clock::now();
    session.send(message);
    const Json result = session.nextOfType("commandResult");
    const double seconds = secondsSince(start);
    if (result["commandResult"]["success"] != true) {
      state.SkipWithError(("command failed: " + result.dump()).c_str());
      break;
    }
    state.SetIterationTime(seconds);
    milliseconds.push_back(seconds * 1e3);
  }
  reportMilliseconds(state, milliseconds);
}
BENCHMARK(BM_CommandRoundTrip)
    ->ArgName("synced")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_ChangeFanOut(benchmark::State& state) {
  BenchServer server;
  std::vector<TestSyncSocket*> sessions;
  for (int i = 0; i < kFanOutSessions; ++i) sessions.push_back(&server.signedInSession());
  TestSyncSocket& sender = *sessions.front();
  // Every session gets as many change events per command as the sender saw before its result.
  std::size_t events = 0;
  runCommand(sender, "Luz", &events);
  for (TestSyncSocket* session : sessions) {
    if (session != &sender) session->takeUntilPong();
  }
  if (events == 0) {
    state.SkipWithError("a command sent no change event");
    return;
  }

  std::vector<double> milliseconds;
  int n = 0;
  for (auto _ : state) {
    const Json message = customerCommand("Luz " + std::to_string(++n));
    const auto start = Clock::now();
    sender.send(message);
    testing::pumpUntilOrThrow(
        [&] {
          return std::all_of(sessions.begin(), sessions.end(),
                             [&](TestSyncSocket* session) { return session->pending() >= events; });
        },
        std::chrono::seconds(5), "the change event at every session");
    const double seconds = secondsSince(start);
    state.SetIterationTime(seconds);
    milliseconds.push_back(seconds * 1e3);
    for (TestSyncSocket* session : sessions) {
      for (std::size_t i = 0; i < events; ++i) session->nextOfType("changeEvent");
    }
    sender.nextOfType("commandResult");
  }
  reportMilliseconds(state, milliseconds);
}
BENCHMARK(BM_ChangeFanOut)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);

// 10,000 sales of 5 lines each in one turn, in one worker job with bound inserts.
void seedSales(AppDatabase& database) {
  runOnMainLoop(database.runInTransaction({"working_turns", "sales", "sale_items"}, [](DatabaseSession& session) {
    const std::int64_t base = DateTime::now().secondsSinceEpoch() - kSales;
    session.execute(
        "INSERT INTO working_turns (id, opened_by_user_id, start_time, initial_cash) VALUES ('turn', 'u-ana', ?, 0.0)",
        std::vector<sqlite::SqlValue>{base});
    for (int s = 0; s < kSales; ++s) {
      const std::string saleId = "sale-" + std::to_string(s);
      const sqlite::SqlValue sale[] = {saleId, 40.0, 16.0, 6.4, 46.4, std::string("cash"), 50.0, 3.6,
                                       base + s, std::string("turn"), std::string("u-ana")};
      session.execute(
          "INSERT INTO sales (id, subtotal, tax_rate, tax_amount, total, payment_method, amount_paid, change, "
          "created_at, working_turn_id, served_by_user_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
          sale);
      for (int l = 0; l < kLinesPerSale; ++l) {
        const sqlite::SqlValue line[] = {saleId + "-" + std::to_string(l), saleId, static_cast<std::int64_t>(2),
                                         4.0, 8.0};
        session.execute("INSERT INTO sale_items (id, sale_id, quantity, price, total) VALUES (?, ?, ?, ?, ?)", line);
      }
    }
  }));
}

// The snapshot as the server sends it: each key's rows moved into a chunk, then its end.
std::size_t encodedSnapshotBytes(MutationService::ConsistentSnapshot& snapshot) {
  const int total = static_cast<int>(snapshot.data.size());
  std::size_t bytes = 0;
  int index = 0;
  for (auto& [key, rows] : snapshot.data.items()) {
    bytes += SyncMessageV2::snapshotChunk(key, std::move(rows), index, total).encode().size();
    ++index;
  }
  return bytes + SyncMessageV2::snapshotEnd(snapshot.lastSeq).encode().size();
}

void BM_Snapshot(benchmark::State& state) {
  const bool overSocket = state.range(0) == 1;
  BenchServer server;
  seedSales(server.database());
  TestSyncSocket* session = overSocket ? &server.signedInSession() : nullptr;
  MutationService mutation(server.sharedDatabase());

  std::vector<double> milliseconds;
  std::size_t saleLines = 0;
  std::size_t bytes = 0;
  const bench::PeakMemory memory;
  for (auto _ : state) {
    const auto start = Clock::now();
    if (overSocket) {
      session->sendMessage("snapshotRequest");
      std::vector<Json> chunks;
      session->nextOfType("snapshotEnd", &chunks);
      const double seconds = secondsSince(start);
      state.SetIterationTime(seconds);
      milliseconds.push_back(seconds * 1e3);
      bytes = 0;
      for (const Json& chunk : chunks) {
        bytes += chunk.dump().size();
        if (chunk.value("entityType", "") == "saleItems") saleLines = chunk["payload"]["rows"].size();
      }
    } else {
      MutationService::ConsistentSnapshot snapshot = runOnMainLoop(mutation.getConsistentSnapshot());
      saleLines = snapshot.data["saleItems"].size();
      bytes = encodedSnapshotBytes(snapshot);
      const double seconds = secondsSince(start);
      state.SetIterationTime(seconds);
      milliseconds.push_back(seconds * 1e3);
    }
  }
  state.counters["peak_rss_MB"] = memory.growthMegabytes();
  state.counters["peak_reset"] = memory.resetWorked() ? 1 : 0;
  state.counters["sale_lines"] = static_cast<double>(saleLines);
  state.counters["snapshot_MB"] = static_cast<double>(bytes) / 1e6;
  reportMilliseconds(state, milliseconds);
}
BENCHMARK(BM_Snapshot)
    ->ArgName("socket")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
