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

typedef struct _GMainContext GMainContext;

namespace tarvex {

// The context that results resume on: GLib's global default context.
GMainContext* mainContext() noexcept;

// Queues `function` on `context` (the main context when null). Safe from any
// thread. An exception escaping `function` goes to the uncaught-error handler.
void postToMain(std::function<void()> function, GMainContext* context = nullptr);

namespace detail {
struct ResumeOnMainAwaiter {
  GMainContext* context;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> awaiting) const {
    postToMain([awaiting] { awaiting.resume(); }, context);
  }
  void await_resume() const noexcept {}
};
}  // namespace detail

// `co_await resumeOnMain();` continues the coroutine in a later iteration of
// the main context (or of `context`).
inline detail::ResumeOnMainAwaiter resumeOnMain(GMainContext* context = nullptr) noexcept {
  return {context};
}

}  // namespace tarvex
