// links: tarvex_sync_test_client tarvex_network
// SPDX-License-Identifier: MIT
// The sync server on a hostile LAN, over loopback only: the real server with
// its default deadlines and caps, on the real clock, in this process.
// - BM_SilentAndHalfSentFlood: 5,000 plain TCP connections and 5,000 TLS ones
//   that never say a word, and 2,000 that send half a request over TLS
//   (bench/hostile_lan_flood.py, Python's own TLS, from 127.1.x.y); while they
//   come, a terminal connects from 127.0.0.1, says hello and signs in.
//   Counters: signin_ms (the terminal's connect, hello and sign-in; attempts,
//   how many connects it took), opened and refused (the flood's connections
//   whose handshake ended, and those the server closed before), all_closed (1
//   when the server closed every opened one), longest_s (the longest one stayed
//   open from its connect; the deadline until a request is 10 s, counted from
//   the accept), and the resident memory: rss_start_MB before the flood,
//   rss_peak_MB during it, rss_after_MB once the server holds no flood
//   connection, and rss_kept_MB (after less start; the bar is 128).
// - BM_HelloOnlyStrangers: 20 sessions say hello and never sign in; then a
//   terminal connects, says hello and signs in. admitted is 1 when it got in,
//   signin_ms its time.
// Both run once (Iterations(1)): each is a whole scenario of its own.
#include <benchmark/benchmark.h>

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

constexpr int kPlainSilent = 5000;
constexpr int kTlsSilent = 5000;
constexpr int kHalfSent = 2000;
constexpr int kPerAddress = 20;

double millisecondsSince(SteadyClock::time_point start) {
  return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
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

Json floodLine(testing::ChildProcess& flood, std::chrono::seconds limit, const char* what) {
  const std::optional<std::string> line = flood.readLine(limit);
  if (!line) throw std::runtime_error(std::string("the flood did not report ") + what);
  return Json::parse(*line);
}

void BM_SilentAndHalfSentFlood(benchmark::State& state) {
  raiseDescriptorLimit();
  // Beside this source; the build names it relative to the build folder, which holds bench/<this program>.
  std::filesystem::path source = __FILE__;
  if (source.is_relative())
    source = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / source;
  const std::filesystem::path script = source.parent_path() / "hostile_lan_flood.py";
  for (auto _ : state) {
    BenchServer lan;
    WebSocketServer& server = lan.server();
    std::string why;
    // A first terminal outside the measure: what any server holds once it serves one.
    if (!signInTerminal(lan, why)) throw std::runtime_error("no sign-in before the flood: " + why);
    bench::PeakMemory peak;  // gives back what the allocator holds free first
    const double start = bench::residentMegabytes();

    testing::ChildProcess flood({"/usr/bin/python3", script.string(), std::to_string(server.port()),
                                 std::to_string(kPlainSilent), std::to_string(kTlsSilent), std::to_string(kHalfSent),
                                 std::to_string(kPerAddress)});
    // The terminal comes once the flood holds the server's places.
    testing::pumpUntilOrThrow([&] { return server.connectionCount() >= 200; }, 60s, "the flood's arrival");
    const auto signingIn = SteadyClock::now();
    bool signedIn = false;
    int attempts = 0;
    while (!signedIn && attempts < 10) {
      ++attempts;
      signedIn = signInTerminal(lan, why);
    }
    const double signInMs = millisecondsSince(signingIn);
    if (!signedIn) throw std::runtime_error("the terminal never got in: " + why);

    const Json tried = floodLine(flood, 300s, "its connections");
    const Json closed = floodLine(flood, 300s, "their end");
    if (flood.waitExit() != 0) throw std::runtime_error("the flood failed");
    testing::pumpUntilOrThrow([&] { return server.connectionCount() == 2; }, 60s,
                              "the server letting go of the flood");
    const double after = bench::residentMegabytes();

    state.counters["signin_ms"] = signInMs;
    state.counters["attempts"] = attempts;
    state.counters["opened"] = tried["opened"].get<double>();
    state.counters["refused"] = tried["refused"].get<double>();
    state.counters["all_closed"] = closed["closed"] == closed["of"] ? 1 : 0;
    state.counters["longest_s"] = closed["longest_s"].get<double>();
    state.counters["rss_start_MB"] = start;
    state.counters["rss_peak_MB"] = start + peak.growthMegabytes();
    state.counters["rss_after_MB"] = after;
    state.counters["rss_kept_MB"] = after - start;
    state.SetIterationTime(signInMs / 1000.0);
  }
}
BENCHMARK(BM_SilentAndHalfSentFlood)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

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
