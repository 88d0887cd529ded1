// SPDX-License-Identifier: MIT
#include "core/async/worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/async/spawn.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

using testing::runUntil;
using testing::runUntilComplete;

// Checks the path of a job through Worker: a coroutine on the main thread awaits run, the job
// executes on the worker's own thread, and its value or exception comes back to the coroutine on
// the main thread. Other tests send twenty jobs at once to check order and exclusion, use a
// stopped worker, and cancel an await whose job is still busy. State that both threads touch at
// the same time is atomic; the rest is read on the main thread after the jobs have ended.
TEST(Worker, RunsTheJobOnItsThreadAndResumesOnTheMainThread) {
  Worker worker("test-worker");
  const auto mainThread = std::this_thread::get_id();
  auto task = [](Worker& w, std::thread::id mainId) -> Task<int> {
    int value = co_await w.run([&w] {
      EXPECT_TRUE(w.isCurrent());
      return 21;
    });
    EXPECT_EQ(std::this_thread::get_id(), mainId);
    co_return value * 2;
  };
  EXPECT_EQ(runUntilComplete(task(worker, mainThread)), 42);
  EXPECT_FALSE(worker.isCurrent());
}

TEST(Worker, ExceptionOnTheWorkerReachesTheAwaitingCoroutineOnTheMainThread) {
  Worker worker;
  const auto mainThread = std::this_thread::get_id();
  // A plain variable is enough: the worker writes it inside the job, and the main thread reads it
  // after the awaited job has ended.
  std::thread::id thrownOn;
  std::thread::id caughtOn;
  auto task = [&]() -> Task<std::string> {
    try {
      co_await worker.run([&] {
        thrownOn = std::this_thread::get_id();
        throw std::runtime_error("disk full");
      });
    } catch (const std::runtime_error& e) {
      caughtOn = std::this_thread::get_id();
      co_return e.what();
    }
    co_return "no error";
  };
  EXPECT_EQ(runUntilComplete(task()), "disk full");
  EXPECT_NE(thrownOn, mainThread);
  EXPECT_EQ(caughtOn, mainThread);
}

TEST(Worker, JobsRunOneAtATimeInTheOrderSent) {
  Worker worker;
  std::vector<int> order;  // touched on the worker only, read after join
  std::atomic<int> running{0};
  std::atomic<bool> overlapped{false};
  AsyncScope scope;
  for (int i = 0; i < 20; ++i) {
    // The closure is a temporary that is gone after this statement, while the coroutine is still
    // waiting for its job. Everything it needs is therefore a parameter, which the coroutine frame
    // keeps.
    scope.spawn([](Worker& w, int n, std::vector<int>& out, std::atomic<int>& busy,
                   std::atomic<bool>& overlap) -> Task<void> {
      co_await w.run([&, n] {
        // fetch_add returns the count before the addition: 0 when this job runs alone, 1 or more
        // when another has not finished yet.
        if (busy.fetch_add(1) != 0) overlap = true;
        out.push_back(n);
        // Keeps the job busy for a while, so that a second job running in parallel would be seen
        // by the counter.
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        busy.fetch_sub(1);
      });
    }(worker, i, order, running, overlapped));
  }
  runUntilComplete(scope.join());
  ASSERT_EQ(order.size(), 20u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(order[i], i);
  EXPECT_FALSE(overlapped);
}

TEST(Worker, StoppedWorkerRefusesJobs) {
  Worker worker("stopping");
  worker.stop();
  worker.stop();  // idempotent
  EXPECT_THROW(runUntilComplete(worker.run([] { return 1; })), WorkerStopped);
  EXPECT_THROW(worker.post([] {}), WorkerStopped);
}

TEST(Worker, CancelledAwaitThrowsButTheJobStillRunsToItsEnd) {
  Worker worker;
  std::atomic<bool> release{false};
  std::atomic<bool> jobFinished{false};
  bool resumedNormally = false;
  bool cancelled = false;
  // Named: a coroutine lambda's captures live in the closure, not the frame.
  auto body = [&]() -> Task<void> {
    try {
      co_await worker.run([&] {
        while (!release) std::this_thread::yield();
        jobFinished = true;
      });
      resumedNormally = true;
    } catch (const OperationCancelled&) {
      cancelled = true;
    }
  };
  {
    AsyncScope scope;
    scope.spawn(body());
  }  // the scope is gone while the job is still running
  // Set only after the scope has gone. Released earlier, the job could finish before the
  // cancellation and the await would end normally.
  release = true;
  runUntil([&] { return cancelled || resumedNormally; }, testing::kDefaultTimeout, "task did not end");
  EXPECT_TRUE(cancelled);
  EXPECT_FALSE(resumedNormally);
  // Checked with no further wait: by the time the coroutine sees the cancellation, the job must
  // have run to its end.
  EXPECT_TRUE(jobFinished);
}

}  // namespace
}  // namespace tarvex
