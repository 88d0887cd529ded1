// SPDX-License-Identifier: MIT
#pragma once
// The cancellable of one asynchronous GIO call: cancelled when the caller's
// own cancellable is, when the task awaiting the call is stopped, or when the
// call's deadline passes on the clock (then timedOut() tells it apart).
#include <gio/gio.h>

#include <memory>
#include <optional>
#include <stop_token>

#include "core/async/clock.h"

namespace tarvex {

class CallCancellable {
 public:
  /// `outer` may be null; the deadline starts at once.
  CallCancellable(GCancellable* outer, Clock& clock, Clock::Duration timeout);
  ~CallCancellable();
  CallCancellable(const CallCancellable&) = delete;
  CallCancellable& operator=(const CallCancellable&) = delete;

  GCancellable* get() const noexcept { return cancellable_; }
  /// Cancels the call when `token` is stopped (the awaiting task's token).
  void cancelOnStop(std::stop_token token);
  /// The call ended: its deadline no longer counts.
  void endDeadline() { deadline_.cancel(); }
  bool timedOut() const noexcept { return timedOut_; }

 private:
  struct CancelOnStop {
    GCancellable* cancellable;
    void operator()() const { g_cancellable_cancel(cancellable); }
  };

  GCancellable* cancellable_;
  GCancellable* outer_;
  gulong link_ = 0;
  bool timedOut_ = false;
  Subscription deadline_;
  std::optional<std::stop_callback<CancelOnStop>> onStop_;
};

}  // namespace tarvex
