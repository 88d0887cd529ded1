// SPDX-License-Identifier: MIT
#include "core/async/timer.h"

#include <gtest/gtest.h>

#include <chrono>

#include "core/async/spawn.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using testing::runUntil;
using testing::runUntilComplete;

// Pumps until a timer started now for `after` has fired: every timer due
// before it has had its turn (timers of one priority fire in time order).
void runPastTimersDueWithin(std::chrono::milliseconds after) {
  bool fired = false;
  Timer sentinel = Timer::once(after, [&] { fired = true; });
  runUntil([&] { return fired; }, after, "the sentinel timer did not fire");
}

TEST(Delay, ResumesNoEarlierThanItsDuration) {
  // Read before delay is called, so the measured span contains the whole wait.
  const auto start = std::chrono::steady_clock::now();
  runUntilComplete(delay(30ms));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
}

TEST(Delay, DestroyingTheScopeEndsTheWaitWithCancellation) {
  bool after = false;
  bool cancelled = false;
  // Kept in a variable outside the block below: the coroutine reaches its captures through the
  // closure, and it may still resume after the scope has gone.
  auto body = [&]() -> Task<void> {
    try {
      co_await delay(10s);
      after = true;
    } catch (const OperationCancelled&) {
      cancelled = true;
    }
  };
  {
    AsyncScope scope;
    scope.spawn(body());
  }
  // The 10 s delay cannot run out within this 1 s limit, so ending in time means that the wait was
  // cut short.
  runUntil([&] { return cancelled || after; }, 1s, "delay was not cancelled");
  EXPECT_TRUE(cancelled);
  EXPECT_FALSE(after);
}

TEST(Timer, OnceFiresOnceAndCancelledNever) {
  int fired = 0;
  int cancelledFired = 0;
  Timer once = Timer::once(5ms, [&] { ++fired; });
  Timer cancelled = Timer::once(5ms, [&] { ++cancelledFired; });
  EXPECT_TRUE(cancelled.isActive());
  cancelled.cancel();
  // A second cancel must be harmless.
  cancelled.cancel();
  runUntil([&] { return fired > 0; }, 1s, "timer did not fire");
  // The wait above ends at the first firing; these 30 ms give either 5 ms timer the time for a
  // firing that must not come.
  runPastTimersDueWithin(30ms);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(cancelledFired, 0);
  EXPECT_FALSE(once.isActive());
  EXPECT_FALSE(cancelled.isActive());
}

TEST(Timer, PeriodicRepeatsUntilItsOwnerGoes) {
  int ticks = 0;
  auto timer = std::make_unique<Timer>(Timer::periodic(2ms, [&] { ++ticks; }));
  runUntil([&] { return ticks >= 3; }, 1s, "periodic timer did not repeat");
  timer.reset();
  // Read after the reset, since ticks may already be past 3; the 20 ms that follow would hold
  // about ten more periods of 2 ms.
  const int atReset = ticks;
  runPastTimersDueWithin(20ms);
  EXPECT_EQ(ticks, atReset);
}

TEST(Timer, MayBeReplacedFromItsOwnCallback) {
  int fired = 0;
  // Starts empty so that the callback has a variable to assign to; the periodic timer is then
  // moved into it.
  Timer timer;
  timer = Timer::periodic(1ms, [&] {
    ++fired;
    timer = Timer();  // removes the source that is being dispatched
  });
  runUntil([&] { return fired > 0; }, 1s, "timer did not fire");
  runPastTimersDueWithin(10ms);
  EXPECT_EQ(fired, 1);
}

}  // namespace
}  // namespace tarvex
