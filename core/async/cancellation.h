// SPDX-License-Identifier: MIT
#pragma once
// Cancellation of asynchronous work through C++20 stop tokens.
//
// A task inherits the stop token of the coroutine that awaits it; a scope
// (AsyncScope) gives its token to every task spawned into it. The awaitables
// of this library (worker jobs, delays, completers) check the token: once stop
// is requested, the await they are suspended in, or the next one, throws
// OperationCancelled instead of returning. Cancelled work is not an error:
// spawn() and AsyncScope swallow OperationCancelled.
#include <coroutine>
#include <stdexcept>
#include <stop_token>

#include "core/async/task.h"

namespace tarvex {

class OperationCancelled : public std::runtime_error {
 public:
  OperationCancelled() : std::runtime_error("operation cancelled") {}
};

// Throws OperationCancelled when stop has been requested on `token`.
inline void throwIfCancelled(const std::stop_token& token) {
  if (token.stop_requested()) throw OperationCancelled();
}

namespace detail {
// Reads the current coroutine's stop token without suspending it.
struct CurrentStopTokenAwaiter {
  std::stop_token token;
  bool await_ready() const noexcept { return false; }
  template <class Promise>
  bool await_suspend(std::coroutine_handle<Promise> self) noexcept {
    token = stopTokenOf(self);
    return false;
  }
  std::stop_token await_resume() noexcept { return std::move(token); }
};
}  // namespace detail

// `std::stop_token token = co_await currentStopToken();` inside a Task, for
// code that hands cancellation on to a callback API (a GCancellable).
inline detail::CurrentStopTokenAwaiter currentStopToken() noexcept { return {}; }

}  // namespace tarvex
