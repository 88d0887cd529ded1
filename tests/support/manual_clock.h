// SPDX-License-Identifier: MIT
#pragma once
// A Clock that moves only when the test says so: advance() runs every timer
// and completes every delay that falls due, in time order, on the calling
// (main) thread. Time starts at 2026-01-01 12:00:00 UTC unless given.
#include <algorithm>
#include <map>
#include <memory>
#include <utility>

#include "core/async/clock.h"
#include "core/async/completion.h"

namespace tarvex::testing {

class ManualClock final : public Clock, public std::enable_shared_from_this<ManualClock> {
 public:
  explicit ManualClock(TimePoint start = TimePoint(std::chrono::seconds(1767268800))) : now_(start) {}

  TimePoint now() const override { return now_; }

  Subscription schedule(Duration after, std::function<void()> callback, bool repeat) override {
    const std::uint64_t id = ++nextId_;
    timers_[id] = Entry{now_ + after, after, repeat, std::make_shared<std::function<void()>>(std::move(callback))};
    std::weak_ptr<ManualClock> self = weak_from_this();
    return Subscription([self, id] {
      if (auto clock = self.lock()) clock->timers_.erase(id);
    });
  }

  Task<void> delay(Duration duration) override {
    Completer<void> done;
    auto fired = std::make_shared<Subscription>();
    *fired = schedule(duration, [done]() mutable { done.complete(); }, false);
    co_await done.task();
  }

  /// Moves time forward, firing what falls due on the way (a periodic timer
  /// as often as its period fits).
  void advance(Duration by) {
    const TimePoint end = now_ + by;
    for (;;) {
      auto next = std::min_element(timers_.begin(), timers_.end(),
                                   [](const auto& a, const auto& b) { return a.second.due < b.second.due; });
      if (next == timers_.end() || next->second.due > end) break;
      now_ = std::max(now_, next->second.due);
      auto callback = next->second.callback;
      if (next->second.repeat) {
        next->second.due += next->second.period;
      } else {
        timers_.erase(next);
      }
      (*callback)();
    }
    now_ = end;
  }

  /// Sets the time without firing anything (a jump of the wall clock).
  void set(TimePoint time) { now_ = time; }

  std::size_t pendingTimers() const { return timers_.size(); }

 private:
  struct Entry {
    TimePoint due;
    Duration period;
    bool repeat = false;
    std::shared_ptr<std::function<void()>> callback;
  };

  TimePoint now_;
  std::uint64_t nextId_ = 0;
  std::map<std::uint64_t, Entry> timers_;
};

}  // namespace tarvex::testing
