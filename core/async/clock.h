// SPDX-License-Identifier: MIT
#pragma once
// The time and the timers of long-running services (the sync server and
// client, live queries), behind one interface so that tests drive them by
// hand instead of sleeping.
#include <chrono>
#include <functional>
#include <memory>

#include "core/async/task.h"
#include "core/streams/subscription.h"

namespace tarvex {

class Clock {
 public:
  using Duration = std::chrono::milliseconds;
  using TimePoint = std::chrono::system_clock::time_point;

  virtual ~Clock() = default;

  virtual TimePoint now() const = 0;
  /// Microseconds since the epoch of now(): what DateTime::fromMicroseconds takes.
  std::int64_t nowMicroseconds() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(now().time_since_epoch()).count();
  }

  /// Runs the callback on the main context after `after`, and again every
  /// `after` when `repeat`; cancelling the subscription stops it for good.
  [[nodiscard]] virtual Subscription schedule(Duration after, std::function<void()> callback, bool repeat) = 0;

  /// Completes after the duration (main context); a stop request ends it
  /// with OperationCancelled.
  virtual Task<void> delay(Duration duration) = 0;
};

/// The real clock: system time and GLib timeouts on the main context.
std::shared_ptr<Clock> systemClock();

}  // namespace tarvex
