// SPDX-License-Identifier: MIT
#include "core/async/timer.h"

#include <glib.h>

#include <coroutine>
#include <memory>
#include <optional>
#include <stop_token>
#include <utility>

#include "core/async/cancellation.h"
#include "core/async/main_context.h"
#include "core/async/spawn.h"

namespace tarvex {

namespace {

// Turns GLib timeout sources on the main context into an awaitable delay and an owned callback
// timer. A delay suspends its coroutine in DelayAwaiter; the timeout or a stop request then
// reaches DelayState::finish(), which drops the source and resumes the coroutine, and
// await_resume() throws if the stop came first. A Timer keeps its own reference to its source,
// while GLib owns the callback record.
guint toInterval(std::chrono::milliseconds duration) {
  // Negative durations count as 0: cast unguarded, -1 ms would become 4294967295 ms, nearly 50
  // days.
  return duration.count() <= 0 ? 0u : static_cast<guint>(duration.count());
}

// Shared by the timeout source and the stop callback; touched on the main
// thread only (the stop callback merely posts).
struct DelayState {
  std::coroutine_handle<> awaiting;
  GSource* source = nullptr;
  bool finished = false;
  bool cancelled = false;

  void finish(bool byCancel) {
    // The timeout and a posted stop can both arrive; the first decides, and the second must not
    // resume the coroutine again.
    if (finished) return;
    finished = true;
    cancelled = byCancel;
    if (source) {
      g_source_destroy(source);
      g_source_unref(source);
      source = nullptr;
    }
    // Comes last because the resumed coroutine may free the awaiter and its hold on this state.
    awaiting.resume();
  }
};

struct DelayAwaiter {
  std::chrono::milliseconds duration;
  std::shared_ptr<DelayState> state;
  std::optional<std::stop_callback<std::function<void()>>> onStop;

  bool await_ready() const noexcept { return false; }

  template <class Promise>
  bool await_suspend(std::coroutine_handle<Promise> awaiting) {
    std::stop_token token = detail::stopTokenOf(awaiting);
    if (token.stop_requested()) {
      // No source is made here; returning false leads straight to await_resume(), which throws.
      state->cancelled = true;
      return false;
    }
    state->awaiting = awaiting;
    state->source = g_timeout_source_new(toInterval(duration));
    // The source owns this heap copy, which keeps the state alive for the callback until GLib
    // calls the deleter.
    auto* keep = new std::shared_ptr<DelayState>(state);
    g_source_set_callback(
        state->source,
        [](gpointer data) -> gboolean {
          (*static_cast<std::shared_ptr<DelayState>*>(data))->finish(false);
          return G_SOURCE_REMOVE;
        },
        keep, [](gpointer data) { delete static_cast<std::shared_ptr<DelayState>*>(data); });
    g_source_attach(state->source, mainContext());
    if (token.stop_possible()) {
      // Runs on whichever thread requests the stop, so it must not touch the state directly. The
      // weak pointer turns a post that arrives after the delay is gone into a no-op.
      onStop.emplace(token, [weak = std::weak_ptr<DelayState>(state)] {
        postToMain([weak] {
          if (auto s = weak.lock()) s->finish(true);
        });
      });
    }
    return true;
  }

  void await_resume() const {
    if (state->cancelled) throw OperationCancelled();
  }
};

struct TimerCallback {
  std::function<void()> callback;
  bool repeat;
};

gboolean fireTimer(gpointer data) {
  auto* timer = static_cast<TimerCallback*>(data);
  bool repeat = timer->repeat;
  // An exception must not unwind through GLib's C frames. A periodic timer carries on after
  // reporting one.
  try {
    timer->callback();
  } catch (...) {
    reportUncaughtError(std::current_exception());
  }
  return repeat ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

}  // namespace

Task<void> delay(std::chrono::milliseconds duration) {
  // Named: g++ 12 may destroy a temporary inside co_await twice.
  DelayAwaiter awaiter{duration, std::make_shared<DelayState>(), std::nullopt};
  co_await awaiter;
}

Timer::Timer(std::chrono::milliseconds interval, std::function<void()> callback, bool repeat)
    : source_(g_timeout_source_new(toInterval(interval))) {
  g_source_set_callback(source_, fireTimer, new TimerCallback{std::move(callback), repeat},
                        [](gpointer data) { delete static_cast<TimerCallback*>(data); });
  g_source_attach(source_, mainContext());
}

Timer Timer::once(std::chrono::milliseconds after, std::function<void()> callback) {
  return Timer(after, std::move(callback), false);
}

Timer Timer::periodic(std::chrono::milliseconds every, std::function<void()> callback) {
  return Timer(every, std::move(callback), true);
}

Timer::Timer(Timer&& other) noexcept : source_(std::exchange(other.source_, nullptr)) {}

Timer& Timer::operator=(Timer&& other) noexcept {
  if (this != &other) {
    cancel();
    source_ = std::exchange(other.source_, nullptr);
  }
  return *this;
}

Timer::~Timer() { cancel(); }

void Timer::cancel() noexcept {
  if (!source_) return;
  g_source_destroy(source_);
  g_source_unref(source_);
  source_ = nullptr;
}

// After a one-shot fires, GLib has destroyed the source but source_ still holds a reference, so
// the pointer alone does not tell.
bool Timer::isActive() const noexcept { return source_ && !g_source_is_destroyed(source_); }

}  // namespace tarvex
