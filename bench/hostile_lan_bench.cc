// links: tarvex_sync_test_client tarvex_network
// SPDX-License-Identifier: MIT
// The sync server on a hostile LAN, over loopback only: the real server with
// its default deadlines and caps, on the real clock, in this process; the
// hostile peers and the real terminals are processes of their own (Python's
// TLS and Debian's python3-websockets), so that a terminal's bytes follow its
// connect as on a LAN, not a turn of this process's main loop. A terminal's
// try connects over TLS, says hello and signs in
// (tests/network/server/interop/terminal_sign_ins.py).
// - BM_SilentFlood/plain/silent/half: plain TCP connections and TLS ones that
//   never say a word, and ones that send half a request over TLS
//   (bench/hostile_lan_flood.py), 40 from each loopback address 127.1.x.y;
//   once they hold the server's places a terminal tries 14 times from
//   127.0.0.2, a try every 0.5 s. Counters: signed_in of tries, signin_ms_min,
//   _median and _max (its successful tries), opened and refused (the flood's
//   connections whose handshake ended, and those the server closed before),
//   all_closed (1 when the server closed every opened one), longest_s (the
//   longest one stayed open from its connect; the deadline until a request is
//   10 s, counted from the accept) and the resident memory.
// - BM_HelloChurn: 40 loops, each from an address of its own, say hello and
//   drop the connection 0.2 s later, again and again for 20 s
//   (bench/hostile_lan_churn.py); meanwhile a terminal tries 10 times from
//   127.0.0.2, a try every 1.5 s. Counters: signed_in of tries, signin_ms_*,
//   hellos (sent by the loops), acked (answered with a helloAck) and memory.
// - BM_ShopBehindOneAddress: 19 terminals behind one router (127.0.0.3) each
//   keep a signed-in session, then each fetches a product's image 5 times on
//   each of two HTTPS connections of its own, all at once
//   (bench/hostile_lan_shop.py). Counters: signed_in of terminals,
//   signin_ms_*, images of tries (answers 200 with the image), connects
//   (HTTPS connections opened: the server ends each after its answer), kept
//   (sessions still open after the fetches) and memory.
// - BM_HelloOnlyStrangers: 20 sessions say hello and never sign in; then a
//   terminal connects, says hello and signs in. admitted is 1 when it got in,
//   signin_ms its time.
// The memory counters: rss_start_MB before the hostile peers, rss_peak_MB
// during them, rss_after_MB once the server holds none of their connections,
// and rss_kept_MB (after less start). Each scenario runs once (Iterations(1)).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_support.h"
#include "bench_sync_server.h"
#include "core/platform/descriptor_limit.h"
#include "data/daos/products_dao.h"
#include "network/server/support/child_process.h"
#include "network/server/support/sync_test_client.h"
#include "network/server/transport/websocket_server.h"
#include "support/main_loop_pump.h"

namespace {

using namespace tarvex;
using bench::BenchServer;
using testing::TestSyncSocket;
using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

constexpr int kPerAddress = 40;
constexpr const char* kPython = "/usr/bin/python3";

double millisecondsSince(SteadyClock::time_point start) {
  return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

// A script of the repository, found from this source's place: the build
// names it relative to the build folder, which holds bench/<this program>.
std::string scriptAt(const std::string& relative) {
  std::filesystem::path source = __FILE__;
  if (source.is_relative())
    source = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / source;
  return (source.parent_path().parent_path() / relative).string();
}

// Signs a terminal in from 127.0.0.1; false (`why` says how) when the server did not let it in.
bool signInTerminal(BenchServer& lan, std::string& why) {
  try {
    lan.signedInSession();
    return true;
  } catch (const std::exception& e) {
    why = e.what();
    return false;
  }
}

Json lineOf(testing::ChildProcess& process, std::chrono::seconds limit, const char* what) {
  const std::optional<std::string> line = process.readLine(limit);
  if (!line) throw std::runtime_error(std::string("no report of ") + what);
  return Json::parse(*line);
}

/// The terminal's tries from `address`, one every `everySeconds`.
std::unique_ptr<testing::ChildProcess> terminalTries(WebSocketServer& server, int tries, const char* address,
                                                     const char* everySeconds) {
  return std::make_unique<testing::ChildProcess>(std::vector<std::string>{
      kPython, scriptAt("tests/network/server/interop/terminal_sign_ins.py"), std::to_string(server.port()), "ana",
      "secret", std::to_string(tries), address, everySeconds});
}

/// signed_in of tries and the times of the successful ones, from a terminal's or a shop's report.
void countSignIns(benchmark::State& state, const Json& report, const char* times, const char* of) {
  std::vector<double> ms = report[times].get<std::vector<double>>();
  std::sort(ms.begin(), ms.end());
  state.counters["signed_in"] = report["signedIn"].get<double>();
  state.counters[of] = report[of].get<double>();
  state.counters["signin_ms_min"] = ms.empty() ? 0 : ms.front();
  state.counters["signin_ms_median"] = ms.empty() ? 0 : ms[ms.size() / 2];
  state.counters["signin_ms_max"] = ms.empty() ? 0 : ms.back();
  if (!report["errors"].empty()) state.SetLabel(report["errors"].dump());
}

/// The memory counters, once the server holds no more connections than `before`.
void countMemory(benchmark::State& state, WebSocketServer& server, std::size_t before, double start,
                 const bench::PeakMemory& peak) {
  testing::pumpUntilOrThrow([&] { return server.connectionCount() <= before; }, 60s,
                            "the server letting go of the hostile connections");
  const double after = bench::residentMegabytes();
  state.counters["rss_start_MB"] = start;
  state.counters["rss_peak_MB"] = start + peak.growthMegabytes();
  state.counters["rss_after_MB"] = after;
  state.counters["rss_kept_MB"] = after - start;
}

void BM_SilentFlood(benchmark::State& state) {
  raiseDescriptorLimit();
  for (auto _ : state) {
    BenchServer lan;
    WebSocketServer& server = lan.server();
    std::string why;
    // A first terminal outside the measure: what any server holds once it serves one.
    if (!signInTerminal(lan, why)) throw std::runtime_error("no sign-in before the flood: " + why);
    const std::size_t before = server.connectionCount();
    bench::PeakMemory peak;  // gives back what the allocator holds free first
    const double start = bench::residentMegabytes();

    testing::ChildProcess flood({kPython, scriptAt("bench/hostile_lan_flood.py"), std::to_string(server.port()),
                                 std::to_string(state.range(0)), std::to_string(state.range(1)),
                                 std::to_string(state.range(2)), std::to_string(kPerAddress)});
    // The terminal comes once the flood holds the server's places.
    testing::pumpUntilOrThrow([&] { return server.connectionCount() >= 200; }, 60s, "the flood's arrival");
    const auto terminal = terminalTries(server, 14, "127.0.0.2", "0.5");
    countSignIns(state, lineOf(*terminal, 300s, "the terminal's tries"), "ms", "tries");
    terminal->waitExit();

    const Json tried = lineOf(flood, 300s, "the flood's connections");
    const Json closed = lineOf(flood, 300s, "the flood's end");
    if (flood.waitExit() != 0) throw std::runtime_error("the flood failed");
    countMemory(state, server, before, start, peak);
    state.counters["opened"] = tried["opened"].get<double>();
    state.counters["refused"] = tried["refused"].get<double>();
    state.counters["all_closed"] = closed["closed"] == closed["of"] ? 1 : 0;
    state.counters["longest_s"] = closed["longest_s"].get<double>();
    state.SetIterationTime(state.counters["signin_ms_median"] / 1000.0);
  }
}
BENCHMARK(BM_SilentFlood)
    ->ArgNames({"plain", "silent", "half"})
    ->Args({5000, 5000, 0})
    ->Args({5000, 5000, 2000})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_HelloChurn(benchmark::State& state) {
  raiseDescriptorLimit();
  for (auto _ : state) {
    BenchServer lan;
    WebSocketServer& server = lan.server();
    const std::size_t before = server.connectionCount();
    bench::PeakMemory peak;
    const double start = bench::residentMegabytes();

    testing::ChildProcess churn(
        {kPython, scriptAt("bench/hostile_lan_churn.py"), std::to_string(server.port()), "40", "0.2", "20"});
    lineOf(churn, 60s, "the churn's start");
    testing::pumpUntilOrThrow([&] { return server.clientCount() >= 20; }, 60s, "the churn holding every session");
    const auto terminal = terminalTries(server, 10, "127.0.0.2", "1.5");
    countSignIns(state, lineOf(*terminal, 300s, "the terminal's tries"), "ms", "tries");
    terminal->waitExit();

    const Json churned = lineOf(churn, 120s, "the churn's end");
    churn.waitExit();
    countMemory(state, server, before, start, peak);
    state.counters["hellos"] = churned["hellos"].get<double>();
    state.counters["acked"] = churned["acked"].get<double>();
    state.SetIterationTime(state.counters["signin_ms_median"] / 1000.0);
  }
}
BENCHMARK(BM_HelloChurn)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ShopBehindOneAddress(benchmark::State& state) {
  raiseDescriptorLimit();
  for (auto _ : state) {
    BenchServer lan;
    WebSocketServer& server = lan.server();
    // A product's picture of some 20 KB, as a till's tile shows it.
    Bytes picture{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    picture.resize(20 * 1024, 0x5A);
    bench::runOnMainLoop(lan.database().productsDao().createProduct(
        {.id = std::string("p1"), .name = std::string("Café"),
         .images = std::optional<ImageList>(ImageList(std::vector<Bytes>{picture}))}));
    const std::size_t before = server.connectionCount();
    bench::PeakMemory peak;
    const double start = bench::residentMegabytes();

    testing::ChildProcess shop({kPython, scriptAt("bench/hostile_lan_shop.py"), std::to_string(server.port()), "ana",
                                "secret", "19", "5", "127.0.0.3", "/api/images/product/p1/0"});
    const Json report = lineOf(shop, 300s, "the shop");
    shop.waitExit();
    countSignIns(state, report, "signin_ms", "terminals");
    countMemory(state, server, before, start, peak);
    state.counters["images"] = report["images"].get<double>();
    state.counters["tries"] = report["tries"].get<double>();
    state.counters["connects"] = report["connects"].get<double>();
    state.counters["kept"] = report["kept"].get<double>();
    state.SetIterationTime(state.counters["signin_ms_median"] / 1000.0);
  }
}
BENCHMARK(BM_ShopBehindOneAddress)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_HelloOnlyStrangers(benchmark::State& state) {
  for (auto _ : state) {
    BenchServer lan;
    WebSocketServer& server = lan.server();
    std::vector<std::unique_ptr<TestSyncSocket>> strangers;
    for (int i = 0; i < 20; ++i) {
      strangers.push_back(TestSyncSocket::connect(server.port(), server.certificateFingerprint(),
                                                  {.localAddress = "127.2.0." + std::to_string(i + 1)}));
      if (!strangers.back()->connected()) throw std::runtime_error("a stranger could not connect");
      strangers.back()->hello();
    }
    if (server.clientCount() != 20) throw std::runtime_error("the strangers do not hold every place");
    const auto signingIn = SteadyClock::now();
    std::string why;
    const bool admitted = signInTerminal(lan, why);
    const double signInMs = millisecondsSince(signingIn);
    state.counters["admitted"] = admitted ? 1 : 0;
    state.counters["signin_ms"] = signInMs;
    state.SetIterationTime(signInMs / 1000.0);
  }
}
BENCHMARK(BM_HelloOnlyStrangers)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
