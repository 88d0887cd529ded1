// SPDX-License-Identifier: MIT
#include "features/common/layout/clock_tween.h"

#include <algorithm>
#include <chrono>

namespace tarvex {

double easeInOut(double t) { return t < 0.5 ? 4 * t * t * t : 1 - (-2 * t + 2) * (-2 * t + 2) * (-2 * t + 2) / 2; }

ClockTween::ClockTween(std::shared_ptr<Clock> clock, Clock::Duration duration, double initial,
                       std::function<void(double)> onValue)
    : clock_(std::move(clock)), duration_(duration), onValue_(std::move(onValue)), value_(initial) {}

void ClockTween::animateTo(double target) {
  if (target == (isRunning() ? to_ : value_)) return;
  from_ = value_;
  to_ = target;
  started_ = clock_->now();
  ticks_ = clock_->schedule(kAnimationFrame, [this] { tick(); }, /*repeat=*/true);
}

void ClockTween::jumpTo(double value) {
  ticks_.cancel();
  value_ = value;
  onValue_(value_);
}

void ClockTween::tick() {
  const auto elapsed = std::chrono::duration_cast<Clock::Duration>(clock_->now() - started_);
  const double t = std::clamp(static_cast<double>(elapsed.count()) / static_cast<double>(duration_.count()), 0.0, 1.0);
  value_ = from_ + (to_ - from_) * easeInOut(t);
  if (t >= 1) {
    value_ = to_;
    ticks_.cancel();
  }
  onValue_(value_);
}

}  // namespace tarvex
