// SPDX-License-Identifier: MIT
#include "core/async/task.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

using testing::runUntilComplete;

// Runs small coroutines through runUntilComplete to pin down how Task behaves. Values and
// exceptions travel up a chain of awaits, a body stays unstarted until something awaits it, and a
// task that is dropped unawaited frees its frame with the arguments in it. Inner tasks are moved
// into the await, so the awaiting side owns them. The last test awaits a million tasks that finish
// at once, to show that the stack does not grow.
Task<int> answer() { co_return 42; }

Task<int> addOne(Task<int> inner) { co_return co_await std::move(inner) + 1; }

Task<void> throwing() {
  throw std::runtime_error("boom");
  // Never reached, but it makes this function a coroutine: the exception is raised when the body
  // runs under co_await, not by the plain call to throwing().
  co_return;
}

TEST(Task, AwaitGivesTheValueOfTheChain) {
  // answer gives 42 and each addOne adds 1, so two of them give 44.
  EXPECT_EQ(runUntilComplete(addOne(addOne(answer()))), 44);
  EXPECT_EQ(runUntilComplete(readyTask(std::string("ready"))), "ready");
  EXPECT_EQ(runUntilComplete(Task<int>::ready(7)), 7);
}

TEST(Task, ExceptionIsRethrownWhereAwaited) {
  auto outer = []() -> Task<std::string> {
    try {
      co_await throwing();
    } catch (const std::runtime_error& e) {
      co_return std::string("caught ") + e.what();
    }
    co_return "not thrown";
  };
  EXPECT_EQ(runUntilComplete(outer()), "caught boom");
  EXPECT_THROW(runUntilComplete(failedTask<int>(std::make_exception_ptr(std::logic_error("x")))), std::logic_error);
  EXPECT_THROW(runUntilComplete(Task<void>::failed(std::make_exception_ptr(std::logic_error("x")))),
               std::logic_error);
}

TEST(Task, BodyRunsOnlyWhenAwaitedAndAnUnawaitedTaskFreesItsFrame) {
  bool started = false;
  auto alive = std::make_shared<int>(0);
  std::weak_ptr<int> watch = alive;
  {
    // The lambda captures nothing and takes its state as parameters, because the closure is a
    // temporary that dies with this statement while the coroutine frame, with its copies of the
    // parameters, lives on in task.
    auto task = [](bool& flag, std::shared_ptr<int> keep) -> Task<void> {
      flag = true;
      (void)keep;
      co_return;
    }(started, std::move(alive));
    EXPECT_FALSE(started);
    EXPECT_FALSE(watch.expired());  // the frame holds the argument
  }
  EXPECT_FALSE(started);
  EXPECT_TRUE(watch.expired());
}

TEST(Task, MoveOnlyResult) {
  auto make = []() -> Task<std::unique_ptr<int>> { co_return std::make_unique<int>(5); };
  EXPECT_EQ(*runUntilComplete(make()), 5);
}

TEST(Task, AwaitingAnEmptyTaskThrowsBrokenPromise) {
  auto outer = []() -> Task<int> {
    Task<int> empty;
    co_return co_await std::move(empty);
  };
  EXPECT_THROW(runUntilComplete(outer()), BrokenPromise);
}

// Without symmetric transfer each completed await would nest a frame on the
// stack and this loop would overflow it.
TEST(Task, ManySynchronousAwaitsKeepTheStackFlat) {
  auto loop = []() -> Task<int> {
    int sum = 0;
    for (int i = 0; i < 1'000'000; ++i) sum += co_await []() -> Task<int> { co_return 1; }();
    co_return sum;
  };
  EXPECT_EQ(runUntilComplete(loop()), 1'000'000);
}

}  // namespace
}  // namespace tarvex
