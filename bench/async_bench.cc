// links: tarvex_core
// SPDX-License-Identifier: MIT
// Baselines of the async facilities: one await round trip through a worker
// (post to the thread, run, post back, resume on the main context), one
// stream event to a listener, one synchronous await and one cached provider
// read.
#include <benchmark/benchmark.h>
#include <glib.h>

#include "core/async/spawn.h"
#include "core/async/task.h"
#include "core/async/worker.h"
#include "core/providers/provider.h"
#include "core/streams/combinators.h"
#include "core/streams/latest_value.h"
#include "core/streams/stream.h"

namespace tarvex {
namespace {

// Blocks in each iteration until the main context has something to dispatch, so `done` must be set
// by work running on this thread's default context; if it is already true, nothing is dispatched.
void pumpUntil(const bool& done) {
  while (!done) g_main_context_iteration(g_main_context_default(), TRUE);
}

// The worker is built before the timed loop, so starting it is not part of the measured round
// trip.
void BM_WorkerAwaitRoundTrip(benchmark::State& state) {
  Worker worker("bench");
  for (auto _ : state) {
    bool done = false;
    // Worker and flag come in as parameters, not captures: the lambda object dies with this
    // statement, while the coroutine frame keeps its parameters across the suspension.
    spawn([](Worker& w, bool& flag) -> Task<void> {
      int value = co_await w.run([] { return 1; });
      benchmark::DoNotOptimize(value);
      flag = true;
    }(worker, done));
    pumpUntil(done);
  }
}
BENCHMARK(BM_WorkerAwaitRoundTrip);

void BM_SynchronousAwait(benchmark::State& state) {
  // The whole timing loop runs inside one coroutine, so each iteration measures only the await,
  // without a spawn or a pump.
  auto loop = [](benchmark::State& s) -> Task<void> {
    for (auto _ : s) benchmark::DoNotOptimize(co_await readyTask(1));
  };
  bool done = false;
  spawn([](Task<void> body, bool& flag) -> Task<void> {
    co_await std::move(body);
    flag = true;
  }(loop(state), done));
  pumpUntil(done);
}
BENCHMARK(BM_SynchronousAwait);

void BM_StreamEventToOneListener(benchmark::State& state) {
  auto controller = StreamController<int>::broadcast();
  long sum = 0;
  Subscription subscription = controller.stream().listen([&sum](const int& v) { sum += v; });
  for (auto _ : state) controller.add(1);
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_StreamEventToOneListener);

void BM_StreamEventThroughMapAndDistinct(benchmark::State& state) {
  LatestValue<int> source(0);
  long sum = 0;
  Subscription subscription =
      distinct(map(source.stream(), [](int v) { return v * 2; })).listen([&sum](const int& v) { sum += v; });
  int i = 0;
  // Each value differs from the last, so the doubled ones do too (1, 2, 3 become 2, 4, 6) and
  // `distinct` has no repeat to drop.
  for (auto _ : state) source.set(++i);
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_StreamEventThroughMapAndDistinct);

void BM_CachedProviderRead(benchmark::State& state) {
  Provider<int> base([](Ref&) { return 1; });
  Provider<int> derived([&](Ref& ref) { return ref.watch(base) + 1; });
  // One container serves all iterations, so working out 1 + 1 = 2 is left to the first read.
  ProviderContainer container;
  for (auto _ : state) benchmark::DoNotOptimize(container.read(derived));
}
BENCHMARK(BM_CachedProviderRead);

}  // namespace
}  // namespace tarvex

BENCHMARK_MAIN();
