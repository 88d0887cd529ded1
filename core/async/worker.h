// SPDX-License-Identifier: MIT
#pragma once
// Worker: one background thread that runs jobs one at a time, in the order
// they were sent. The database worker is one; it owns the only connection.
//
// `co_await worker.run(job)` sends `job` to the thread when the task is first
// awaited and resumes the awaiting coroutine on the main context with the
// job's result or its exception. If stop is requested on the awaiting task
// meanwhile, the job still runs to its end but the await throws
// OperationCancelled. Destroying the worker runs the jobs already queued and
// joins the thread; a job sent after that fails with WorkerStopped.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>

#include "core/async/cancellation.h"
#include "core/async/main_context.h"
#include "core/async/task.h"

namespace tarvex {

class WorkerStopped : public std::runtime_error {
 public:
  explicit WorkerStopped(const std::string& name) : std::runtime_error("worker \"" + name + "\" has stopped") {}
};

class Worker {
 public:
  // `name` is the thread's name, shown by debuggers and in errors.
  explicit Worker(std::string name = "worker");
  ~Worker();
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  template <class F>
  Task<std::invoke_result_t<F&>> run(F job);

  // Queues `job` without waiting for it; an exception escaping it goes to the
  // uncaught-error handler. Throws WorkerStopped after stop().
  void post(std::function<void()> job);

  // The jobs sent to all the process's workers so far (run and post alike):
  // the trips an operation makes, as a benchmark or a test counts them.
  static std::uint64_t jobsSent() noexcept;

  // True on the worker's own thread.
  bool isCurrent() const noexcept { return std::this_thread::get_id() == threadId_; }
  const std::string& name() const noexcept { return name_; }

  // Runs what is queued, then ends the thread. Idempotent; the destructor
  // calls it. Must not be called from the worker itself.
  void stop();
  // Takes no more jobs; the thread ends once what is queued has run. Returns
  // at once: stop() or the destructor joins the thread later.
  void stopAfterQueue();

 private:
  template <class R, class F>
  struct JobAwaiter;

  bool tryPost(std::function<void()>& job);
  void loop();

  std::string name_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::thread thread_;
  std::thread::id threadId_;
};

template <class R, class F>
struct Worker::JobAwaiter {
  Worker& worker;
  F job;
  std::optional<std::conditional_t<std::is_void_v<R>, bool, R>> result;
  std::exception_ptr error;
  std::stop_token token;

  bool await_ready() const noexcept { return false; }

  template <class Promise>
  bool await_suspend(std::coroutine_handle<Promise> awaiting) {
    token = detail::stopTokenOf(awaiting);
    if (token.stop_requested()) {
      error = std::make_exception_ptr(OperationCancelled());
      return false;
    }
    std::function<void()> send = [this, awaiting] {
      try {
        if constexpr (std::is_void_v<R>) {
          job();
          result.emplace(true);
        } else {
          result.emplace(job());
        }
      } catch (...) {
        error = std::current_exception();
      }
      postToMain([this, awaiting] {
        if (token.stop_requested()) error = std::make_exception_ptr(OperationCancelled());
        awaiting.resume();
      });
    };
    if (!worker.tryPost(send)) {
      error = std::make_exception_ptr(WorkerStopped(worker.name()));
      return false;
    }
    return true;
  }

  R await_resume() {
    if (error) std::rethrow_exception(error);
    if constexpr (!std::is_void_v<R>) return std::move(*result);
  }
};

template <class F>
Task<std::invoke_result_t<F&>> Worker::run(F job) {
  using R = std::invoke_result_t<F&>;
  // A named awaiter: g++ 12 may destroy a temporary inside co_await twice.
  JobAwaiter<R, F> awaiter{*this, std::move(job), {}, {}, {}};
  if constexpr (std::is_void_v<R>) {
    co_await awaiter;
  } else {
    co_return co_await awaiter;
  }
}

}  // namespace tarvex
