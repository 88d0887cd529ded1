// SPDX-License-Identifier: MIT
#pragma once
// Time on the main context: an awaitable delay and an owned timer.
//
// Both are GLib timeout sources on the main context, so their callbacks and
// resumptions run on the main thread. Main thread only.
#include <chrono>
#include <functional>

#include "core/async/task.h"

typedef struct _GSource GSource;

namespace tarvex {

// Completes after `duration` on the main context. Requesting stop on the
// awaiting task ends the wait at once with OperationCancelled.
Task<void> delay(std::chrono::milliseconds duration);

// A one-shot or periodic callback owned by this object: destroying, moving
// over or cancelling the Timer removes it, and after that the callback never
// runs again. A periodic timer keeps running until cancelled.
class Timer {
 public:
  Timer() noexcept = default;
  [[nodiscard]] static Timer once(std::chrono::milliseconds after, std::function<void()> callback);
  [[nodiscard]] static Timer periodic(std::chrono::milliseconds every, std::function<void()> callback);

  Timer(Timer&& other) noexcept;
  Timer& operator=(Timer&& other) noexcept;
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
  ~Timer();

  void cancel() noexcept;
  // True until a one-shot timer has fired or the timer is cancelled.
  bool isActive() const noexcept;

 private:
  Timer(std::chrono::milliseconds interval, std::function<void()> callback, bool repeat);
  GSource* source_ = nullptr;
};

}  // namespace tarvex
