// SPDX-License-Identifier: MIT
#include "core/async/spawn.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/async/timer.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using testing::runUntil;
using testing::runUntilComplete;

// Installs a recording handler for the test and restores the previous one.
class UncaughtErrors : public ::testing::Test {
 protected:
  void SetUp() override {
    // The handler captures this fixture, so TearDown has to put the previous one back before the
    // fixture is destroyed.
    previous_ = setUncaughtErrorHandler([this](std::exception_ptr e) {
      // An exception_ptr gives up its message only by being thrown again and caught.
      try {
        std::rethrow_exception(e);
      } catch (const std::exception& ex) {
        messages.push_back(ex.what());
      }
    });
  }
  void TearDown() override { setUncaughtErrorHandler(previous_); }
  std::vector<std::string> messages;

 private:
  UncaughtErrorHandler previous_;
};

TEST_F(UncaughtErrors, EscapedErrorOfASpawnedTaskReachesTheHandler) {
  spawn([]() -> Task<void> {
    co_await delay(1ms);
    throw std::runtime_error("lost sale");
  }());
  runUntil([&] { return !messages.empty(); }, 1s, "handler was not called");
  EXPECT_EQ(messages, std::vector<std::string>{"lost sale"});
}

TEST_F(UncaughtErrors, CancellationIsNotReported) {
  // Cancellation arrives in two ways here: thrown by the task itself, then caused by destroying a
  // scope whose task still waits.
  spawn([]() -> Task<void> {
    throw OperationCancelled();
    // Never reached, but it makes the lambda a coroutine, so the throw ends up in the task instead
    // of leaving the call itself.
    co_return;
  }());
  {
    AsyncScope scope;
    // The scope ends right after this line, long before the ten seconds are over, so the delay
    // ends by cancellation.
    scope.spawn([]() -> Task<void> { co_await delay(10s); }());
  }
  testing::drainPending();  // the cancelled task's end
  EXPECT_TRUE(messages.empty());
}

TEST_F(UncaughtErrors, ScopeJoinWaitsForAllItsTasks) {
  AsyncScope scope;
  int finished = 0;
  for (int ms : {1, 5, 10}) {
    // The wait and the counter are parameters because the lambda is a temporary, gone before the
    // delay ends.
    scope.spawn([](int wait, int& count) -> Task<void> {
      co_await delay(std::chrono::milliseconds(wait));
      ++count;
    }(ms, finished));
  }
  scope.spawn([]() -> Task<void> {
    co_await delay(2ms);
    throw std::runtime_error("one failed");
  }());
  // Three counting tasks and the failing one make four, none of which can end before the loop
  // runs.
  EXPECT_EQ(scope.activeCount(), 4u);
  runUntilComplete(scope.join());
  // The failed task also leaves the scope: join ends with no active task, though only the three
  // counting ones add to finished.
  EXPECT_EQ(finished, 3);
  EXPECT_EQ(scope.activeCount(), 0u);
  EXPECT_EQ(messages, std::vector<std::string>{"one failed"});
}

TEST_F(UncaughtErrors, StoppedScopeStartsNothing) {
  AsyncScope scope;
  scope.requestStop();
  bool ran = false;
  // The body has no await, so a single start of the task would be enough to set the flag.
  scope.spawn([](bool& flag) -> Task<void> {
    flag = true;
    co_return;
  }(ran));
  EXPECT_FALSE(ran);
  EXPECT_EQ(scope.activeCount(), 0u);
}

}  // namespace
}  // namespace tarvex
