// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>

#include "core/async/clock.h"
#include "core/streams/subscription.h"

namespace tarvex {

/// The tick of every clock-driven animation (about 60 a second).
inline constexpr Clock::Duration kAnimationFrame{16};

/// Runs `tick` every animation frame of `clock` until the subscription ends:
/// the ticks of an animation. While they run on the system clock the
/// animation counts as in flight (animationsInFlight()).
[[nodiscard]] Subscription animationFrames(const std::shared_ptr<Clock>& clock, std::function<void()> tick);
/// Runs `step` once, one animation frame from now (after the frame that lays
/// out what just changed, before an animation of it); in flight until then.
[[nodiscard]] Subscription afterAnimationFrame(const std::shared_ptr<Clock>& clock, std::function<void()> step);
/// How many animations on the system clock have frames still to come: none
/// when what the screen shows has come to rest (a picture of it waits for that).
int animationsInFlight();

/// The cubic ease in and out of `t` (0…1): slow at both ends.
double easeInOut(double t);

/// @brief A value that moves from where it is to a target over a duration,
/// eased in and out, one step per 16-ms tick of a Clock (tests advance a
/// manual one). Each step, and the end, goes to `onValue`.
class ClockTween {
 public:
  ClockTween(std::shared_ptr<Clock> clock, Clock::Duration duration, double initial,
             std::function<void(double)> onValue);

  /// Starts moving to `target` (from the current value); at once when equal.
  void animateTo(double target);
  /// Jumps to `value` without animating.
  void jumpTo(double value);
  double value() const { return value_; }
  bool isRunning() const { return ticks_.isActive(); }

 private:
  void tick();

  std::shared_ptr<Clock> clock_;
  Clock::Duration duration_;
  std::function<void(double)> onValue_;
  double value_;
  double from_ = 0;
  double to_ = 0;
  Clock::TimePoint started_;
  Subscription ticks_;
};

}  // namespace tarvex
