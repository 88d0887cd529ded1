// SPDX-License-Identifier: MIT
#pragma once
// Posting work to the GLib main context, the thread of the UI and of every
// state holder.
//
// Posting always queues: the function runs in a later iteration of the
// context, never inside the call, even when the caller is on the main thread.
// (g_main_context_invoke() would run it inline, and from a worker it may even
// run it on the worker when the main thread is not iterating at that moment.)
#include <coroutine>
#include <functional>
#include <stop_token>

#include "core/async/cancellation.h"
#include "core/async/task.h"

typedef struct _GMainContext GMainContext;

namespace tarvex {

// The context that results resume on: GLib's global default context.
GMainContext* mainContext() noexcept;

// Queues `function` on `context` (the main context when null). Safe from any
// thread. An exception escaping `function` goes to the uncaught-error handler.
void postToMain(std::function<void()> function, GMainContext* context = nullptr);

namespace detail {
// Trivially destructible on purpose (g++ 12 may destroy an awaited temporary
// twice): the stop token travels in the posted function, not in the awaiter.
struct ResumeOnMainAwaiter {
  GMainContext* context;
  bool cancelled = false;
  bool await_ready() const noexcept { return false; }
  template <class Promise>
  bool await_suspend(std::coroutine_handle<Promise> awaiting) {
    std::stop_token token = stopTokenOf(awaiting);
    if (token.stop_requested()) {
      cancelled = true;
      return false;
    }
    postToMain(
        [this, awaiting, token = std::move(token)]() mutable {
          cancelled = token.stop_requested();
          std::coroutine_handle<>(awaiting).resume();
        },
        context);
    return true;
  }
  void await_resume() const {
    if (cancelled) throw OperationCancelled();
  }
};
}  // namespace detail

// `co_await resumeOnMain();` continues the coroutine in a later iteration of
// the main context (or of `context`). When stop has been requested on the
// awaiting task by then, the await ends with OperationCancelled.
inline detail::ResumeOnMainAwaiter resumeOnMain(GMainContext* context = nullptr) noexcept {
  return {context, false};
}

}  // namespace tarvex
