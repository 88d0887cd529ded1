// SPDX-License-Identifier: MIT
#include "core/async/main_context.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/async/spawn.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;

// Checks the two ways onto the main loop: postToMain queues a callback, and resumeOnMain suspends
// a coroutine until a later iteration. Nothing queued runs inside the queuing call, so the tests
// first check that nothing has happened and then run the loop until it has. A stop request turns
// the waiting resumption into OperationCancelled.
TEST(MainContext, PostedWorkRunsLaterInOrderAndOnTheMainThread) {
  const auto mainThread = std::this_thread::get_id();
  std::vector<int> order;
  std::thread::id ranOn;
  postToMain([&] { order.push_back(1); });
  EXPECT_TRUE(order.empty());  // queued, never run inside the call
  postToMain([&] { order.push_back(2); });
  // The thread starts after the first two posts, so its callback can only be queued third, and the
  // expected order 1, 2, 3 is fixed.
  std::thread other([&] {
    postToMain([&] {
      ranOn = std::this_thread::get_id();
      order.push_back(3);
    });
  });
  other.join();
  testing::runUntil([&] { return order.size() == 3; }, 1s, "posted work did not run");
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(ranOn, mainThread);
}

TEST(MainContext, ResumeOnMainContinuesInALaterIteration) {
  bool resumed = false;
  auto body = [&]() -> Task<void> {
    co_await resumeOnMain();
    resumed = true;
  };
  spawn(body());
  EXPECT_FALSE(resumed);
  testing::runUntil([&] { return resumed; }, 1s, "coroutine did not resume");
}

TEST(MainContext, ResumeOnMainEndsWithCancelledOnceStopIsRequested) {
  // Stop requested while the await waits for its iteration, and before it.
  for (bool stopBeforeAwait : {false, true}) {
    AsyncScope scope;
    bool reached = false;
    bool cancelled = false;
    auto body = [&]() -> Task<void> {
      // With true the await begins in a scope already stopped; with false the request made after
      // the spawn reaches it while it is suspended.
      if (stopBeforeAwait) scope.requestStop();
      try {
        co_await resumeOnMain();
        reached = true;
      } catch (const OperationCancelled&) {
        cancelled = true;
      }
    };
    scope.spawn(body());
    scope.requestStop();
    // Waits for the task's end rather than for the cancelled flag, so a coroutine that wrongly
    // resumed also ends the wait and fails at the checks below.
    testing::runUntil([&] { return scope.activeCount() == 0; }, 1s, "coroutine did not end");
    EXPECT_TRUE(cancelled) << "stop before the await: " << stopBeforeAwait;
    EXPECT_FALSE(reached);
  }
}

}  // namespace
}  // namespace tarvex
