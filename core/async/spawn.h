// SPDX-License-Identifier: MIT
#pragma once
// Starting tasks that nobody awaits, and where their errors go.
//
// spawn() starts a task at once and lets it run on its own; an exception that
// escapes it goes to the one process-wide uncaught-error handler (the shell
// installs one that reports to the user). AsyncScope is the owner of the tasks
// of one window or service: destroying the scope requests stop on every task
// it started, so each of them ends with OperationCancelled at its pending or
// next await instead of resuming into an object that no longer exists.
//
// Main thread only.
#include <coroutine>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <stop_token>

#include "core/async/cancellation.h"
#include "core/async/task.h"

namespace tarvex {

using UncaughtErrorHandler = std::function<void(std::exception_ptr)>;

// Installs the handler for errors that escape spawned tasks and posted
// functions, and returns the previous one. An empty handler restores the
// default, which logs the error as critical.
UncaughtErrorHandler setUncaughtErrorHandler(UncaughtErrorHandler handler);

// Hands `error` to the uncaught-error handler. Never throws.
void reportUncaughtError(std::exception_ptr error) noexcept;

namespace detail {
// An eager root coroutine that owns its frame and frees it at its end.
struct DetachedTask {
  struct promise_type {
    template <class... Args>
    explicit promise_type(Task<void>&, const std::stop_token& token, Args&...) : token_(token) {}
    DetachedTask get_return_object() const noexcept { return {}; }
    std::suspend_never initial_suspend() const noexcept { return {}; }
    std::suspend_never final_suspend() const noexcept { return {}; }
    void return_void() const noexcept {}
    void unhandled_exception() const noexcept { reportUncaughtError(std::current_exception()); }
    const std::stop_token& stopToken() const noexcept { return token_; }

   private:
    std::stop_token token_;
  };
};

// Runs `task` to its end under `token`, reports what escapes it (cancellation
// excepted), then calls `onDone`.
DetachedTask runDetached(Task<void> task, std::stop_token token, std::function<void()> onDone);
}  // namespace detail

// Starts `task` now; it runs until its first suspension inside this call.
void spawn(Task<void> task);

class AsyncScope {
 public:
  AsyncScope();
  // Requests stop; the tasks still running end with OperationCancelled.
  ~AsyncScope();
  AsyncScope(const AsyncScope&) = delete;
  AsyncScope& operator=(const AsyncScope&) = delete;

  // Starts `task` under the scope's stop token. After requestStop() the task
  // is not started at all.
  void spawn(Task<void> task);
  void requestStop() noexcept;
  std::stop_token stopToken() const noexcept;
  // Tasks started and not yet ended.
  std::size_t activeCount() const noexcept;
  // Completes once every task of the scope has ended.
  Task<void> join();

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace tarvex
