// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>

#include "core/async/clock.h"
#include "core/streams/subscription.h"

namespace tarvex {

/// @brief The opening and closing of a pop-up card by a Clock (tests advance
/// a manual one): from where it is, the progress goes to 1 over 180 ms when
/// opening and to 0 over 120 ms when closing, linearly, one step per
/// animation frame. Each step goes to `onStep`; on reaching 0 the frames stop
/// and `onClosed` runs.
class PopupProgress {
 public:
  PopupProgress(std::shared_ptr<Clock> clock, std::function<void(double)> onStep, std::function<void()> onClosed);

  void open() { start(true); }
  void close() { start(false); }
  /// Stops where it is.
  void stop() { ticks_.cancel(); }
  /// Stops and counts as closed again, without a step.
  void reset();
  /// 0 closed … 1 open.
  double value() const { return value_; }

 private:
  void start(bool opening);
  void step();

  std::shared_ptr<Clock> clock_;
  std::function<void(double)> onStep_;
  std::function<void()> onClosed_;
  bool opening_ = true;
  double value_ = 0;
  double from_ = 0;
  Clock::TimePoint started_;
  Subscription ticks_;
};

}  // namespace tarvex
