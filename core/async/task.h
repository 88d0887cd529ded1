// SPDX-License-Identifier: MIT
#pragma once
// Task<T>: the one asynchronous result type of the program.
//
// A Task is lazy: its body starts when it is first awaited (or spawned), and
// a task that is never awaited frees its frame unrun. Awaiting a task records
// the awaiting coroutine as its continuation and starts the body; a body that
// finishes at once lets the awaiter carry on without suspending, and one that
// suspends switches straight back to its awaiter at its end (symmetric
// transfer). So a loop over tasks that complete at once keeps the stack flat
// even in unoptimised builds, where g++ does not turn the transfer into a tail
// call. An exception thrown in the
// body is stored and rethrown at the co_await. Tasks resume wherever the thing
// they awaited resumes them: worker jobs, timers and completers resume on the
// GLib main context, so UI code written as tasks runs on the main thread.
//
// The stop token of the awaiting coroutine is handed to the awaited task, so a
// cancellation requested on a scope reaches every await below it.
#include <atomic>
#include <concepts>
#include <coroutine>
#include <exception>
#include <stdexcept>
#include <stop_token>
#include <type_traits>
#include <utility>
#include <variant>

namespace tarvex {

// Awaiting a Task that holds no coroutine (default-constructed or moved from).
class BrokenPromise : public std::logic_error {
 public:
  BrokenPromise() : std::logic_error("broken promise: the task holds no coroutine") {}
};

template <class T = void>
class Task;

namespace detail {

// Gives the stop token of the coroutine behind `handle`, if its promise has one.
template <class Promise>
std::stop_token stopTokenOf(std::coroutine_handle<Promise> handle) noexcept {
  if constexpr (requires { handle.promise().stopToken(); }) {
    return handle.promise().stopToken();
  } else {
    return {};
  }
}

class TaskPromiseBase {
 public:
  struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    template <class Promise>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> self) noexcept {
      TaskPromiseBase& promise = self.promise();
      // Finished inside the awaiter's own resume(): the awaiter carries on.
      if (!promise.awaiterSuspended_.exchange(true, std::memory_order_acq_rel)) return std::noop_coroutine();
      std::coroutine_handle<> next = promise.continuation_;
      return next ? next : std::noop_coroutine();
    }
    void await_resume() const noexcept {}
  };

  std::suspend_always initial_suspend() const noexcept { return {}; }
  FinalAwaiter final_suspend() const noexcept { return {}; }

  void setContinuation(std::coroutine_handle<> continuation) noexcept { continuation_ = continuation; }
  // Starts the body; true when the awaiter must suspend, false when the body
  // already finished (its result is ready).
  bool startAndCheckSuspended(std::coroutine_handle<> self) noexcept {
    self.resume();
    return !awaiterSuspended_.exchange(true, std::memory_order_acq_rel);
  }
  const std::stop_token& stopToken() const noexcept { return stopToken_; }
  // A token given explicitly (by a scope) wins over the awaiting coroutine's.
  void inheritStopToken(std::stop_token token) noexcept {
    if (!stopToken_.stop_possible()) stopToken_ = std::move(token);
  }

 private:
  std::coroutine_handle<> continuation_;
  std::stop_token stopToken_;
  // Set by whichever comes second of "awaiter returned from starting the
  // body" and "body reached its end"; that side resumes the awaiter.
  std::atomic<bool> awaiterSuspended_{false};
};

template <class T>
class TaskPromise final : public TaskPromiseBase {
 public:
  Task<T> get_return_object() noexcept;
  void unhandled_exception() noexcept { result_.template emplace<2>(std::current_exception()); }
  template <class U>
    requires std::convertible_to<U&&, T>
  void return_value(U&& value) noexcept(std::is_nothrow_constructible_v<T, U&&>) {
    result_.template emplace<1>(std::forward<U>(value));
  }
  T takeResult() {
    if (result_.index() == 2) std::rethrow_exception(std::get<2>(result_));
    return std::move(std::get<1>(result_));
  }

 private:
  std::variant<std::monostate, T, std::exception_ptr> result_;
};

template <>
class TaskPromise<void> final : public TaskPromiseBase {
 public:
  Task<void> get_return_object() noexcept;
  void unhandled_exception() noexcept { error_ = std::current_exception(); }
  void return_void() const noexcept {}
  void takeResult() {
    if (error_) std::rethrow_exception(error_);
  }

 private:
  std::exception_ptr error_;
};

}  // namespace detail

template <class T>
class [[nodiscard]] Task {
  static_assert(!std::is_reference_v<T>, "Task<T&> is not supported: return a pointer or a value");

 public:
  using promise_type = detail::TaskPromise<T>;
  using Handle = std::coroutine_handle<promise_type>;
  using value_type = T;

  Task() noexcept = default;
  explicit Task(Handle handle) noexcept : handle_(handle) {}
  Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { destroy(); }

  // True when the task holds a coroutine (it may have finished already).
  bool valid() const noexcept { return static_cast<bool>(handle_); }
  bool isReady() const noexcept { return !handle_ || handle_.done(); }

  // A task that completes at once with `value` (or at once for Task<void>).
  template <class U = T>
    requires(!std::is_void_v<T> && std::convertible_to<U&&, T>)
  static Task ready(U&& value) {
    return [](T v) -> Task { co_return v; }(T(std::forward<U>(value)));
  }
  static Task ready()
    requires std::is_void_v<T>
  {
    return []() -> Task { co_return; }();
  }
  // A task that fails at once with `error`.
  static Task failed(std::exception_ptr error) {
    return [](std::exception_ptr e) -> Task {
      // NOTE: never co_await a braced temporary: g++ 12 destroys it twice.
      Rethrow rethrow{std::move(e)};
      if constexpr (std::is_void_v<T>) {
        co_await rethrow;
      } else {
        co_return co_await rethrow;
      }
    }(std::move(error));
  }

  auto operator co_await() && noexcept { return Awaiter{handle_}; }
  auto operator co_await() & noexcept { return Awaiter{handle_}; }

 private:
  // Completes at once by throwing the stored error where it is awaited.
  struct Rethrow {
    std::exception_ptr error;
    bool await_ready() const noexcept { return true; }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    T await_resume() const { std::rethrow_exception(error); }
  };
  struct Awaiter {
    Handle handle;
    bool await_ready() const noexcept { return !handle || handle.done(); }
    template <class Promise>
    bool await_suspend(std::coroutine_handle<Promise> awaiting) noexcept {
      handle.promise().setContinuation(awaiting);
      handle.promise().inheritStopToken(detail::stopTokenOf(awaiting));
      return handle.promise().startAndCheckSuspended(handle);
    }
    T await_resume() {
      if (!handle) throw BrokenPromise();
      return handle.promise().takeResult();
    }
  };

  void destroy() noexcept {
    if (handle_) handle_.destroy();
    handle_ = {};
  }

  Handle handle_;
};

namespace detail {
template <class T>
Task<T> TaskPromise<T>::get_return_object() noexcept {
  return Task<T>(std::coroutine_handle<TaskPromise<T>>::from_promise(*this));
}
inline Task<void> TaskPromise<void>::get_return_object() noexcept {
  return Task<void>(std::coroutine_handle<TaskPromise<void>>::from_promise(*this));
}
}  // namespace detail

// Already completed results, for code paths that have the answer at hand.
template <class T>
Task<std::decay_t<T>> readyTask(T&& value) {
  return Task<std::decay_t<T>>::ready(std::forward<T>(value));
}
inline Task<void> readyTask() { return Task<void>::ready(); }
template <class T>
Task<T> failedTask(std::exception_ptr error) {
  return Task<T>::failed(std::move(error));
}

}  // namespace tarvex
