// SPDX-License-Identifier: MIT
#include "features/common/layout/clock_tween.h"

#include <algorithm>
#include <chrono>

namespace tarvex {
namespace {

// Runs animations off a Clock and counts those on the system clock that still have frames to come.
// Both frame helpers pair a timer with a release that takes the animation out of the count.
// ClockTween uses the repeating one: animateTo notes the start value and time, and tick derives
// each value from the time passed.
int inFlight = 0;  // main thread only, as the clocks' timers

// Counts an animation on the system clock as in flight until `release` runs
// (once, whichever comes first: its last frame or its end).
std::function<void()> countInFlight(const std::shared_ptr<Clock>& clock) {
  if (clock != systemClock()) return [] {};
  ++inFlight;
  auto counted = std::make_shared<bool>(true);
  return [counted] {
    // Copies of the release share this flag: afterAnimationFrame runs it before the step and again
    // on cancel, yet the count drops once.
    if (!*counted) return;
    *counted = false;
    --inFlight;
  };
}

Subscription releasing(Subscription timer, std::function<void()> release) {
  auto held = std::make_shared<Subscription>(std::move(timer));
  return Subscription([held, release = std::move(release)] {
    held->cancel();
    release();
  });
}

}  // namespace

Subscription animationFrames(const std::shared_ptr<Clock>& clock, std::function<void()> tick) {
  std::function<void()> release = countInFlight(clock);
  return releasing(clock->schedule(kAnimationFrame, std::move(tick), /*repeat=*/true), std::move(release));
}

Subscription afterAnimationFrame(const std::shared_ptr<Clock>& clock, std::function<void()> step) {
  std::function<void()> release = countInFlight(clock);
  return releasing(clock->schedule(
                       kAnimationFrame,
                       [release, step = std::move(step)] {
                         release();
                         step();
                       },
                       /*repeat=*/false),
                   release);
}

int animationsInFlight() { return inFlight; }

double easeInOut(double t) { return t < 0.5 ? 4 * t * t * t : 1 - (-2 * t + 2) * (-2 * t + 2) * (-2 * t + 2) / 2; }

ClockTween::ClockTween(std::shared_ptr<Clock> clock, Clock::Duration duration, double initial,
                       std::function<void(double)> onValue)
    : clock_(std::move(clock)), duration_(duration), onValue_(std::move(onValue)), value_(initial) {}

void ClockTween::animateTo(double target) {
  // While running, the goal counts and not the value passed through, so repeating a target does
  // not restart the easing.
  if (target == (isRunning() ? to_ : value_)) return;
  from_ = value_;
  to_ = target;
  started_ = clock_->now();
  ticks_ = animationFrames(clock_, [this] { tick(); });
}

void ClockTween::jumpTo(double value) {
  ticks_.cancel();
  value_ = value;
  onValue_(value_);
}

void ClockTween::tick() {
  const auto elapsed = std::chrono::duration_cast<Clock::Duration>(clock_->now() - started_);
  // Time passed sets the progress, not the number of ticks, so a late tick catches up. From 0 to
  // 100 over 200 ms, 50 ms gives t = 0.25, eased to 0.0625, so 6.25.
  const double t = std::clamp(static_cast<double>(elapsed.count()) / static_cast<double>(duration_.count()), 0.0, 1.0);
  value_ = from_ + (to_ - from_) * easeInOut(t);
  if (t >= 1) {
    // Lands on the exact target, free of rounding, as animateTo compares with ==.
    value_ = to_;
    ticks_.cancel();
  }
  onValue_(value_);
}

}  // namespace tarvex
