// SPDX-License-Identifier: MIT
#pragma once
// Completer<T>: turns a callback API (GIO, libsoup) into a Task.
//
//   Completer<Bytes> done;
//   soup_session_send_and_read_async(..., onReady, new Completer<Bytes>(done));
//   Bytes body = co_await done.task();   // in onReady: done.complete(bytes)
//
// The first complete() or fail() wins; later ones are ignored. complete() and
// fail() may be called from any thread; the awaiting coroutine resumes on the
// main context (at once, without suspending, when the result is already
// there). If every copy of the Completer is dropped without a result, the
// await fails with BrokenPromise rather than hanging. If stop is requested on
// the awaiting task, the await ends with OperationCancelled (hook a
// std::stop_callback on currentStopToken() to cancel the operation itself).
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <type_traits>
#include <utility>

#include "core/async/cancellation.h"
#include "core/async/main_context.h"
#include "core/async/task.h"

namespace tarvex {

template <class T = void>
class Completer {
  using Stored = std::conditional_t<std::is_void_v<T>, bool, T>;

  struct State {
    std::mutex mutex;
    std::optional<Stored> value;
    std::exception_ptr error;
    std::coroutine_handle<> awaiting;
    bool cancelled = false;

    bool completedLocked() const { return value.has_value() || error; }

    // Returns false when a result was already set.
    bool settle(std::optional<Stored> v, std::exception_ptr e) {
      std::coroutine_handle<> toResume;
      {
        std::lock_guard lock(mutex);
        if (completedLocked()) return false;
        if (v) value = std::move(v);
        else error = std::move(e);
        toResume = std::exchange(awaiting, {});
      }
      if (toResume) postToMain([toResume] { toResume.resume(); });
      return true;
    }
  };

  // The last Completer copy to go fails a still-pending await.
  struct Owner {
    std::shared_ptr<State> state = std::make_shared<State>();
    ~Owner() { state->settle(std::nullopt, std::make_exception_ptr(BrokenPromise())); }
  };

  struct Awaiter {
    std::shared_ptr<State> state;
    std::optional<std::stop_callback<std::function<void()>>> onStop;

    bool await_ready() {
      std::lock_guard lock(state->mutex);
      return state->completedLocked();
    }
    template <class Promise>
    bool await_suspend(std::coroutine_handle<Promise> awaiting) {
      std::stop_token token = detail::stopTokenOf(awaiting);
      {
        std::lock_guard lock(state->mutex);
        if (state->completedLocked()) return false;
        if (token.stop_requested()) {
          state->cancelled = true;
          return false;
        }
        state->awaiting = awaiting;
      }
      if (token.stop_possible()) {
        onStop.emplace(token, [weak = std::weak_ptr<State>(state)] {
          auto s = weak.lock();
          if (!s) return;
          std::coroutine_handle<> toResume;
          {
            std::lock_guard lock(s->mutex);
            toResume = std::exchange(s->awaiting, {});
            if (toResume) s->cancelled = true;
          }
          if (toResume) postToMain([toResume] { toResume.resume(); });
        });
      }
      return true;
    }
    T await_resume() {
      std::lock_guard lock(state->mutex);
      if (state->cancelled) throw OperationCancelled();
      if (state->error) std::rethrow_exception(state->error);
      if constexpr (!std::is_void_v<T>) return std::move(*state->value);
    }
  };

  // NOTE: awaiters are named locals, never temporaries inside co_await:
  // g++ 12 may destroy such a temporary twice.
  static Task<T> awaitState(std::shared_ptr<State> state) {
    Awaiter awaiter{std::move(state), {}};
    if constexpr (std::is_void_v<T>) {
      co_await awaiter;
    } else {
      co_return co_await awaiter;
    }
  }

 public:
  Completer() : owner_(std::make_shared<Owner>()) {}

  template <class U = T>
    requires(!std::is_void_v<T> && std::convertible_to<U&&, T>)
  bool complete(U&& value) const {
    return owner_->state->settle(Stored(std::forward<U>(value)), nullptr);
  }
  bool complete() const
    requires std::is_void_v<T>
  {
    return owner_->state->settle(true, nullptr);
  }
  bool fail(std::exception_ptr error) const { return owner_->state->settle(std::nullopt, std::move(error)); }

  bool isCompleted() const {
    std::lock_guard lock(owner_->state->mutex);
    return owner_->state->completedLocked();
  }

  // The result as a task; await it once. The task keeps the result alive but
  // does not count as a Completer copy.
  Task<T> task() const { return awaitState(owner_->state); }

 private:
  std::shared_ptr<Owner> owner_;
};

}  // namespace tarvex
