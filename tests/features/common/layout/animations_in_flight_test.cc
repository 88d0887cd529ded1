// SPDX-License-Identifier: MIT
// The count of animations in flight, which every screenshot waits on: an
// animation on the system clock counts until its last frame or its end,
// however it ends; one on a test's manual clock never counts (nothing but
// the test moves it).
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "features/common/layout/clock_tween.h"
#include "features/support/widget_harness.h"
#include "support/manual_clock.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;

TEST(AnimationsInFlight, CountWhileTheirFramesAreToComeOnTheSystemClockOnly) {
  ASSERT_EQ(animationsInFlight(), 0);

  // A tween that runs to its end.
  ClockTween tween(systemClock(), 48ms, 0, [](double) {});
  tween.animateTo(1);
  EXPECT_EQ(animationsInFlight(), 1);
  ASSERT_TRUE(widgettest::runUntil([&] { return !tween.isRunning(); }));
  EXPECT_EQ(animationsInFlight(), 0);

  // One that goes before its end, and one stopped by a jump.
  {
    ClockTween gone(systemClock(), 1h, 0, [](double) {});
    gone.animateTo(1);
    tween.animateTo(0);
    EXPECT_EQ(animationsInFlight(), 2);
  }
  tween.jumpTo(0);
  EXPECT_EQ(animationsInFlight(), 0);

  // A step after the next frame counts until it has run, and once only.
  bool stepped = false;
  std::optional<Subscription> step = afterAnimationFrame(systemClock(), [&] { stepped = true; });
  EXPECT_EQ(animationsInFlight(), 1);
  ASSERT_TRUE(widgettest::runUntil([&] { return stepped; }));
  EXPECT_EQ(animationsInFlight(), 0);
  step.reset();
  EXPECT_EQ(animationsInFlight(), 0);

  // A manual clock's animation is the test's to move.
  auto manual = std::make_shared<testing::ManualClock>();
  ClockTween held(manual, 48ms, 0, [](double) {});
  held.animateTo(1);
  Subscription heldStep = afterAnimationFrame(manual, [] {});
  EXPECT_TRUE(held.isRunning());
  EXPECT_EQ(animationsInFlight(), 0);
}

}  // namespace
}  // namespace tarvex
