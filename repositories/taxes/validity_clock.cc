// SPDX-License-Identifier: MIT
#include "repositories/taxes/validity_clock.h"

#include <memory>
#include <utility>

#include "core/async/timer.h"

namespace tarvex {

// Supplies the real time source: the present moment from DateTime and wake-ups from one-shot
// timers.
ValidityClock ValidityClock::system() {
  return {.now = [] { return DateTime::now(); },
          .wakeAfter =
              [](std::chrono::milliseconds after, std::function<void()> wake) {
                // Shared with the cancel callback, so the timer outlives this call and can still
                // be withdrawn.
                auto timer = std::make_shared<Timer>(Timer::once(after, std::move(wake)));
                return Subscription([timer] { timer->cancel(); });
              }};
}

}  // namespace tarvex
