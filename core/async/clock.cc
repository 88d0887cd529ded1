// SPDX-License-Identifier: MIT
#include "core/async/clock.h"

#include "core/async/timer.h"

namespace tarvex {
namespace {

// Implements the clock interface with the system time and this library's own timers.
class SystemClock final : public Clock {
 public:
  TimePoint now() const override { return std::chrono::system_clock::now(); }

  Subscription schedule(Duration after, std::function<void()> callback, bool repeat) override {
    auto timer = std::make_shared<Timer>(repeat ? Timer::periodic(after, std::move(callback))
                                                : Timer::once(after, std::move(callback)));
    // The callback shares ownership of the timer, so there is still a timer to cancel after this
    // method returns.
    return Subscription([timer] { timer->cancel(); });
  }

  // The qualified name reaches the free function; a bare delay would call this method again.
  Task<void> delay(Duration duration) override { return tarvex::delay(duration); }
};

}  // namespace

std::shared_ptr<Clock> systemClock() {
  static const std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
  return clock;
}

}  // namespace tarvex
