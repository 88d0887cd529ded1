// links: tarvex_data
// SPDX-License-Identifier: MIT
// The demo café (bench/demo_shop.h):
//   DemoShopRun     the 180-day run on an empty database, one transaction
//                   (goal: under 15 s, peak memory growth under 300 MB)
//   DemoShopReset   the factory reset's wipe of a demo shop (goal: under 2 s)
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "data/database/maintenance/data_wipe.h"
#include "demo_shop.h"

namespace {

using namespace tarvex;

void DemoShopRun(benchmark::State& state) {
  for (auto _ : state) {
    bench::BenchFolder folder;
    bench::PeakMemory memory;
    auto database = bench::buildDemoShop(folder.file("demo.sqlite"));
    state.counters["peakMB"] = memory.growthMegabytes();
    bench::runOnMainLoop(database->close());
  }
}
BENCHMARK(DemoShopRun)->Unit(benchmark::kMillisecond)->Iterations(2);

void DemoShopReset(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    bench::BenchFolder folder;
    auto database = bench::buildDemoShop(folder.file("demo.sqlite"));
    state.ResumeTiming();
    bench::runOnMainLoop(wipeDatabase(*database));
    state.PauseTiming();
    bench::runOnMainLoop(database->close());
    state.ResumeTiming();
  }
}
BENCHMARK(DemoShopReset)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
