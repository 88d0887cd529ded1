// SPDX-License-Identifier: MIT
#include "core/async/completion.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <thread>

#include "core/async/spawn.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using testing::runUntil;
using testing::runUntilComplete;

// Exercises Completer, where one side supplies a result or a failure and the other awaits the task
// it gives out. The tests cover a result given before and after the await, a failure from another
// thread, a completer destroyed without a result, and a stop request. Since a waiting coroutine
// resumes through the main loop, a test has to run that loop before it can check the outcome.
TEST(Completer, CompletedBeforeOrAfterTheAwait) {
  Completer<int> early;
  EXPECT_TRUE(early.complete(1));
  EXPECT_FALSE(early.complete(2));  // the first result wins
  EXPECT_TRUE(early.isCompleted());
  EXPECT_EQ(runUntilComplete(early.task()), 1);

  Completer<int> late;
  std::optional<int> got;
  AsyncScope scope;
  // The task and the output go in as parameters, which the coroutine frame keeps; captures would
  // be gone with the temporary lambda once this statement ends.
  scope.spawn([](Task<int> t, std::optional<int>& out) -> Task<void> { out = co_await std::move(t); }(late.task(), got));
  EXPECT_FALSE(got);
  late.complete(3);
  EXPECT_FALSE(got);  // resumption is posted, never inline
  runUntil([&] { return got.has_value(); }, 1s, "await did not resume");
  EXPECT_EQ(*got, 3);
}

TEST(Completer, FailureFromAnotherThreadResumesTheAwaitOnTheMainThread) {
  Completer<void> done;
  const auto mainThread = std::this_thread::get_id();
  std::thread::id resumedOn;
  auto body = [&]() -> Task<void> {
    try {
      co_await done.task();
    } catch (const std::runtime_error&) {
      resumedOn = std::this_thread::get_id();
      // Thrown again so that runUntilComplete sees the failure as well as the recorded thread.
      throw;
    }
  };
  std::thread other([&] {
    // The pause gives the main thread time to reach the await, so the failure normally meets a
    // suspended coroutine.
    std::this_thread::sleep_for(5ms);
    done.fail(std::make_exception_ptr(std::runtime_error("network down")));
  });
  EXPECT_THROW(runUntilComplete(body()), std::runtime_error);
  other.join();
  EXPECT_EQ(resumedOn, mainThread);
}

TEST(Completer, DroppedWithoutAResultBreaksThePromise) {
  // The completer dies when the lambda returns while its task lives on, which leaves an await that
  // nobody can complete.
  Task<int> pending = [] {
    Completer<int> forgotten;
    return forgotten.task();
  }();
  EXPECT_THROW(runUntilComplete(std::move(pending)), BrokenPromise);
}

TEST(Completer, StopRequestEndsTheAwaitWithCancellation) {
  Completer<int> never;
  bool cancelled = false;
  auto body = [&]() -> Task<void> {
    try {
      co_await never.task();
    } catch (const OperationCancelled&) {
      cancelled = true;
    }
  };
  AsyncScope scope;
  scope.spawn(body());
  scope.requestStop();
  runUntil([&] { return cancelled; }, 1s, "await was not cancelled");
  EXPECT_FALSE(never.complete(1) && !cancelled);
}

}  // namespace
}  // namespace tarvex
