// links: tarvex_sync_test_client tarvex_network
// SPDX-License-Identifier: MIT
// The sync server over TLS on loopback, with the network tests' client at the
// other end of every session, in the same process and on the same main loop:
// each time includes the client's own side (TLS, frames, and the JSON of the
// messages it reads; the ones it skips unread are not parsed) too.
// - BM_CommandRoundTrip: a signed-in session sends a customer update and
//   waits for its commandResult. synced:1 runs with the program's
//   "PRAGMA synchronous = FULL" (each commit syncs the WAL to the disk),
//   synced:0 with "PRAGMA synchronous = OFF", which leaves the server's work.
// - BM_ChangeFanOut: 20 signed-in sessions (the most the server takes); one
//   of them sends a customer update; the time until the last of the 20 (the
//   sender included) has received its changeEvent.
// - BM_Snapshot: a database with 50,000 sale lines (10,000 sales of 5 lines
//   in one turn). socket:0 is the server's reading and encoding of the pages
//   (2000 rows each, from one read of the database), in process; socket:1 a
//   snapshotRequest over a session until its snapshotEnd, the client taking
//   and acknowledging each page as it comes. peak_rss_MB is the growth of
//   the process's peak resident set over the iterations (see PeakMemory):
//   on the socket side it counts the client's side of the frames too.
// - BM_Checkout: the checkout of a 10-line cart (half the products with a
//   two-ingredient recipe), in turns: the custom command "checkout" from a
//   signed-in session until its commandResult (the change events before it
//   included, received but not parsed), and SalesDao::checkout on a database
//   of the same shape in the same process. The counters give both medians
//   (server_us, local_us), their ratio, the median of a ping's round trip on
//   the same session (rtt_us) and the ratio once that is taken off the
//   server's side (ratio_less_rtt).
//   Both carts get their lines back and lose their paid pre-sales before each
//   turn, outside the timing.
// - BM_LiveQueryRefresh: 20 signed-in sessions watch 50 live queries in all
//   over 100 products (the catalogue's product, ingredient, supplier and
//   category lists, name filters with different parameters, look-ups by id);
//   one session writes one product. The time runs from the write until every
//   session got the new result of its query that holds that product. The
//   server runs on a ManualClock that is moved past the 150 ms debounce as
//   soon as the write's commandResult is there, so the wait of the debounce
//   itself is left out; refresh_ms is the part after that move (the re-runs
//   and their sending).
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
#include <tuple>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "bench_sync_server.h"
#include "checkout_shop.h"
#include "sale_history.h"
#include "core/security/password_hasher.h"
#include "core/utils/uuid.h"
#include "data/daos/sales_dao.h"
#include "data/database/app_database.h"
#include "data/session/database_session.h"
#include "data/tables/users.h"
#include "data/types/date_time.h"
#include "data/daos/sync_logs_dao.h"
#include "network/server/commands/database_operations.h"
#include "network/server/commands/snapshot_pages.h"
#include "network/server/queries/query_service.h"
#include "network/server/support/sync_test_client.h"
#include "network/server/transport/websocket_server.h"
#include "network/sync/command.h"
#include "network/sync/sync_message.h"
#include "support/main_loop_pump.h"
#include "support/manual_clock.h"

namespace {

using namespace tarvex;
using bench::BenchFolder;
using bench::BenchServer;
using bench::runOnMainLoop;
using testing::TestSyncSocket;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kFanOutSessions = 20;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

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

// The snapshot as the server reads and encodes it: pages of 2000 rows from
// one read of the database, each encoded and let go, then its end. Returns
// the bytes and the sale lines.
std::pair<std::size_t, std::size_t> readSnapshotPages(AppDatabase& db) {
  std::shared_ptr<ReadSnapshot> snapshot = runOnMainLoop(db.openReadSnapshot());
  const auto [lastSeq, reader] = runOnMainLoop(db.readSnapshot(snapshot, [](ReadSnapshot& read) {
    SnapshotPageReader& reader = read.keep(
        std::make_shared<SnapshotPageReader>(SnapshotPageReader::Options{.auditLogLimit = database_operations::kAuditLogLimit}));
    return std::make_pair(SyncLogsDao::lastSeqOn(read.session()), &reader);
  }));
  const int tables = static_cast<int>(SnapshotPageReader::keys().size());
  std::size_t bytes = 0;
  std::size_t saleLines = 0;
  while (std::optional<SnapshotPage> page = runOnMainLoop(db.readSnapshot(
             snapshot, [reader = reader](ReadSnapshot& read) { return reader->next(read.session(), 2000); }))) {
    if (page->key == "saleItems") saleLines += page->rows.size();
    bytes += SyncMessageV2::snapshotChunk(page->key, std::move(page->rows), page->tableIndex, tables).encode().size();
  }
  return {bytes + SyncMessageV2::snapshotEnd(lastSeq).encode().size(), saleLines};
}

void BM_Snapshot(benchmark::State& state) {
  const bool overSocket = state.range(0) == 1;
  BenchServer server;
  bench::seedSaleHistory(server.database(), "u-ana");
  TestSyncSocket* session = overSocket ? &server.signedInSession() : nullptr;

  std::vector<double> milliseconds;
  std::size_t saleLines = 0;
  std::size_t bytes = 0;
  const bench::PeakMemory memory;
  for (auto _ : state) {
    const auto start = Clock::now();
    if (overSocket) {
      // Each page is taken (and acknowledged) as it comes, as a terminal applies it.
      session->sendMessage("snapshotRequest");
      bytes = 0;
      saleLines = 0;
      std::size_t textBytes = 0;
      for (Json message = session->next(textBytes); message.value("type", "") != "snapshotEnd";
           message = session->next(textBytes)) {
        bytes += textBytes;  // as it came: writing the tree again would be the benchmark's own work
        if (message.value("entityType", "") == "saleItems") saleLines += message["payload"]["rows"].size();
      }
      const double seconds = secondsSince(start);
      state.SetIterationTime(seconds);
      milliseconds.push_back(seconds * 1e3);
    } else {
      std::tie(bytes, saleLines) = readSnapshotPages(server.database());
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

// ---- Checkout through the server beside the data layer's ------------------

using bench::checkoutProductId;
using bench::kCheckoutLines;

const std::vector<bench::BenchCart> kCart = {{"cart", "first"}};

// The same sale as a terminal's checkout command.
Json checkoutCommand(const std::string& preSaleId) {
  Json items = Json::array();
  for (int i = 0; i < kCheckoutLines; ++i) {
    items.push_back(Json{{"productId", checkoutProductId(i)}, {"quantity", 2}, {"price", 2.0}, {"total", 4.0}});
  }
  Json data{{"items", std::move(items)},   {"subtotal", 40.0},        {"discount", 0.0},
            {"taxRate", 16.0},             {"taxAmount", 6.4},        {"taxBreakdown", bench::checkoutTaxBreakdown().toJson()},
            {"total", 46.4},               {"paymentMethod", "cash"}, {"amountPaid", 50.0},
            {"change", 3.6},               {"exchangeRate", 1.0},     {"workingTurnId", "turn"},
            {"servedByUserId", "u-ana"},   {"cartInstanceId", "cart"}, {"preSaleId", preSaleId}};
  Json command{{"id", generateCommandId()},     {"type", "custom"},     {"entityType", "sale"},
               {"entityId", nullptr},           {"data", std::move(data)}, {"customAction", "checkout"},
               {"timestamp", DateTime::now().toIso8601()}};
  return testing::clientMessage("command", Json{{"command", std::move(command)}});
}

double microsecondsSince(Clock::time_point start) { return secondsSince(start) * 1e6; }

void BM_Checkout(benchmark::State& state) {
  BenchServer server;
  TestSyncSocket& session = server.signedInSession();
  BenchFolder folder;
  AppDatabase local(AppDatabase::Options{folder.file("local.sqlite"), nullptr, false});
  runOnMainLoop(local.customStatement("PRAGMA synchronous = FULL"));
  runOnMainLoop(local.customStatement("INSERT INTO users (id, name, password) VALUES ('u-ana', 'ana', 'x')"));
  for (const std::string& sql : bench::checkoutShopSql("u-ana", kCart)) {
    runOnMainLoop(server.database().customStatement(sql));
    runOnMainLoop(local.customStatement(sql));
  }

  std::string serverPreSale = "first";
  std::string localPreSale = "first";
  bench::TimedInTurns turns;
  std::vector<double> roundTrips;
  for (auto _ : state) {
    runOnMainLoop(server.database().customStatement(bench::refillCartsSql(kCart)));
    runOnMainLoop(local.customStatement(bench::refillCartsSql(kCart)));
    const Json message = checkoutCommand(serverPreSale);
    Checkout checkout{.sale = bench::checkoutSale("u-ana"), .cartInstanceId = "cart", .preSaleId = localPreSale, .raisesTurnTax = false};
    const auto ping = Clock::now();
    session.takeUntilPong();
    roundTrips.push_back(microsecondsSince(ping));
    state.SetIterationTime(turns.run(
        [&] {
          session.send(message);
          const Json result = session.nextOfType("commandResult");
          if (result["commandResult"]["success"] != true) throw std::runtime_error("checkout failed: " + result.dump());
          serverPreSale = result["commandResult"]["resultData"]["newPreSaleId"].get<std::string>();
        },
        [&] { localPreSale = runOnMainLoop(local.salesDao().checkout(std::move(checkout))).preSaleId; }));
  }
  const double rtt = bench::percentile(roundTrips, 0.5);
  state.counters["server_us"] = turns.firstMedian();
  state.counters["local_us"] = turns.secondMedian();
  state.counters["ratio"] = turns.ratio();
  state.counters["rtt_us"] = rtt;
  state.counters["ratio_less_rtt"] =
      turns.secondMedian() > 0 ? (turns.firstMedian() - rtt) / turns.secondMedian() : 0.0;
  runOnMainLoop(local.close());
}
BENCHMARK(BM_Checkout)->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);

// ---- One write, 50 live queries, 20 sessions -------------------------------

constexpr int kWatchedProducts = 100;
constexpr int kWatchers = 20;

std::string catalogueId(int i) {
  std::string digits = std::to_string(i);
  return "p" + std::string(3 - digits.size(), '0') + digits;
}

void seedCatalogue(AppDatabase& database) {
  std::string products = "INSERT INTO products (id, name, stock, unitary_price_sell) VALUES ";
  for (int i = 0; i < kWatchedProducts; ++i) {
    const std::string id = catalogueId(i);
    products += (i == 0 ? "('" : ", ('") + id + "', 'Producto " + id.substr(1) + "', 50, 2.5)";
  }
  runOnMainLoop(database.customStatement(products));
  runOnMainLoop(database.customStatement(
      "INSERT INTO ingredients (id, name, unitary_price_buy, stock, stock_min, unit) VALUES "
      "('i0', 'Ingrediente leche', 1, 9, 0, 'l'), "
      "('i1', 'Ingrediente café', 1, 9, 0, 'g'), ('i2', 'Ingrediente azúcar', 1, 9, 0, 'g'), "
      "('i3', 'Ingrediente pan', 1, 9, 0, 'piece')"));
  runOnMainLoop(database.customStatement(
      "INSERT INTO suppliers (id, name) VALUES ('s0', 'Proveedor norte'), ('s1', 'Proveedor sur'), "
      "('s2', 'Proveedor este')"));
  runOnMainLoop(database.customStatement(
      "INSERT INTO product_categories (id, name) VALUES ('cat0', 'Bebidas'), ('cat1', 'Panadería')"));
  runOnMainLoop(database.customStatement("INSERT INTO customers (id, name) VALUES ('c1', 'Marta')"));
}

struct Watch {
  std::string type;
  Json params;
};

// The 50 live queries. The first 20 hold the product that is written, one for
// each session; the next 10 depend on products but do not hold it (re-run,
// nothing to send); the last 20 do not depend on products at all.
std::vector<Watch> watches() {
  std::vector<Watch> list = {
      {"products.all", Json::object()},
      {"watchAll:product", Json::object()},
      {"getActiveProducts:product", Json::object()},
      {"watchActiveProducts:product", Json::object()},
      {"getById:product", Json{{"id", "p000"}}},
      {"isStockNonNegative:product", Json{{"id", "p000"}}},
      {"products.byName", Json{{"query", "producto"}}},
  };
  for (const char* query : {"", "p", "pr", "pro", "prod", "produ", "product", "producto", "producto 0",
                            "producto 00", "producto 000", "o", "to"}) {
    list.push_back({"filterByName:product", Json{{"query", query}}});
  }
  for (int i = 1; i <= 5; ++i) list.push_back({"getById:product", Json{{"id", catalogueId(i)}}});
  for (int i = 5; i <= 9; ++i) list.push_back({"filterByName:product", Json{{"query", "producto " + std::to_string(i * 10)}}});
  for (const char* type : {"ingredients.all", "watchAll:ingredient", "suppliers.all", "watchAll:supplier",
                           "productCategories.all", "watchAll:productCategory"}) {
    list.push_back({type, Json::object()});
  }
  for (const char* id : {"i0", "i1", "i2", "i3"}) list.push_back({"getById:ingredient", Json{{"id", id}}});
  for (const char* id : {"s0", "s1", "s2"}) list.push_back({"getById:supplier", Json{{"id", id}}});
  list.push_back({"getById:productCategory", Json{{"id", "cat0"}}});
  list.push_back({"getById:customer", Json{{"id", "c1"}}});
  for (const char* query : {"leche", "café", "pan"}) list.push_back({"filterByName:ingredient", Json{{"query", query}}});
  list.push_back({"filterByName:supplier", Json{{"query", "proveedor"}}});
  list.push_back({"filterByName:customer", Json{{"query", "mar"}}});
  return list;
}

Json productWrite(int n) {
  Json command{{"id", generateCommandId()},
               {"type", "update"},
               {"entityType", "product"},
               {"entityId", "p000"},
               {"data", Json{{"id", "p000"}, {"name", "Producto 000"}, {"unitaryPriceSell", 2.5 + n}, {"active", true}}},
               {"customAction", nullptr},
               {"timestamp", DateTime::now().toIso8601()}};
  return testing::clientMessage("command", Json{{"command", std::move(command)}});
}

bool isQueryAnswer(const Json& message) {
  const std::string type = message.value("type", "");
  return type == "queryUpdate" || type == "queryDeltaUpdate";
}

void BM_LiveQueryRefresh(benchmark::State& state) {
  auto clock = std::make_shared<testing::ManualClock>();
  BenchServer server(true, clock);
  seedCatalogue(server.database());
  std::vector<TestSyncSocket*> sessions;
  for (int i = 0; i < kWatchers; ++i) sessions.push_back(&server.signedInSession());
  const std::vector<Watch> list = watches();
  for (std::size_t i = 0; i < list.size(); ++i) {
    TestSyncSocket& session = *sessions[i % sessions.size()];
    session.sendMessage("watchQueryRequest",
                        Json{{"payload", Json{{"queryId", "q" + std::to_string(i)}, {"queryType", list[i].type},
                                              {"params", list[i].params}}}});
    const Json first = session.next();
    if (first.value("type", "") != "queryUpdate") {
      state.SkipWithError(("watch refused: " + first.dump()).c_str());
      return;
    }
  }
  TestSyncSocket& writer = *sessions.front();

  // What each session has received since the write: query answers, and the writer's result.
  std::vector<int> answers(sessions.size());
  bool written = false;
  const auto take = [&] {
    for (std::size_t s = 0; s < sessions.size(); ++s) {
      while (sessions[s]->pending() > 0) {
        const Json message = sessions[s]->next();
        if (isQueryAnswer(message)) ++answers[s];
        if (sessions[s] == &writer && message.value("type", "") == "commandResult") {
          if (message["commandResult"]["success"] != true) throw std::runtime_error("write failed: " + message.dump());
          written = true;
        }
      }
    }
  };
  const auto everyoneAnswered = [&] {
    take();
    return std::all_of(answers.begin(), answers.end(), [](int n) { return n > 0; });
  };

  std::vector<double> milliseconds;
  std::vector<double> refresh;
  int extra = 0;
  int n = 0;
  for (auto _ : state) {
    std::fill(answers.begin(), answers.end(), 0);
    written = false;
    const Json message = productWrite(++n);
    const auto start = Clock::now();
    writer.send(message);
    testing::pumpUntilOrThrow([&] { take(); return written; }, 5s, "the write's result");
    const auto moved = Clock::now();
    clock->advance(QueryService::kDebounce);
    testing::pumpUntilOrThrow(everyoneAnswered, 5s, "the new result at every session");
    const double seconds = secondsSince(start);
    state.SetIterationTime(seconds);
    milliseconds.push_back(seconds * 1e3);
    refresh.push_back(secondsSince(moved) * 1e3);
    // Nothing more is due: one answer per session (its one query that holds the product).
    for (TestSyncSocket* session : sessions) {
      for (const Json& late : session->takeUntilPong()) extra += isQueryAnswer(late) ? 1 : 0;
    }
  }
  reportMilliseconds(state, milliseconds);
  state.counters["refresh_ms"] = bench::percentile(refresh, 0.5);
  state.counters["watched"] = static_cast<double>(list.size());
  state.counters["unexpected_answers"] = extra;
}
BENCHMARK(BM_LiveQueryRefresh)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
