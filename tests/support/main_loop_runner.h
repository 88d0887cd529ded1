// SPDX-License-Identifier: MIT
#pragma once
// Running the GLib default main context from a test until something happens.
//
// Each helper pumps the default context until its condition holds. Its time
// limit is a hang guard, never a deadline on real work: one shorter than
// kHangGuard is raised to it. On a hang it records a test failure and throws
// MainLoopTimeout, which ends the test. Work that is still pending then is
// left alone (never destroyed under a worker that may still resume it).
// pumpUntil and drainPending come from main_loop_pump.h.
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "core/async/spawn.h"
#include "core/async/task.h"
#include "core/streams/stream.h"
#include "support/main_loop_pump.h"

namespace tarvex::testing {

inline constexpr std::chrono::milliseconds kDefaultTimeout = kHangGuard;

// Waits for `done()`; a hang fails the test with `what` and throws.
void runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout, const std::string& what);

// Starts `task` and pumps until it completes; returns its value or rethrows
// its exception.
template <class T>
T runUntilComplete(Task<T> task, std::chrono::milliseconds timeout = kDefaultTimeout) {
  struct Outcome {
    bool done = false;
    std::exception_ptr error;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
  };
  auto outcome = std::make_shared<Outcome>();
  spawn([](Task<T> inner, std::shared_ptr<Outcome> out) -> Task<void> {
    try {
      if constexpr (std::is_void_v<T>) {
        co_await std::move(inner);
        out->value.emplace(true);
      } else {
        out->value.emplace(co_await std::move(inner));
      }
    } catch (...) {
      out->error = std::current_exception();
    }
    out->done = true;
  }(std::move(task), outcome));
  runUntil([&] { return outcome->done; }, timeout, "task did not complete");
  if (outcome->error) std::rethrow_exception(outcome->error);
  if constexpr (!std::is_void_v<T>) return std::move(*outcome->value);
}

// Everything a stream delivered to one listener, for assertions.
template <class T>
struct Recorded {
  std::vector<T> values;
  std::vector<std::exception_ptr> errors;
  bool done = false;
};

// Listens to `stream` and pumps until it has delivered `count` values (or an
// error, or done, when fewer values arrive first); returns what it recorded.
template <class T>
Recorded<T> waitForEmissions(const Stream<T>& stream, std::size_t count,
                             std::chrono::milliseconds timeout = kDefaultTimeout) {
  auto recorded = std::make_shared<Recorded<T>>();
  Subscription subscription = stream.listen([recorded](const T& value) { recorded->values.push_back(value); },
                                            [recorded](std::exception_ptr e) { recorded->errors.push_back(e); },
                                            [recorded] { recorded->done = true; });
  runUntil([&] { return recorded->values.size() >= count || !recorded->errors.empty() || recorded->done; },
           timeout, "stream did not emit " + std::to_string(count) + " value(s)");
  return std::move(*recorded);
}

// Listens to `stream` and pumps until its first event: returns the value, or
// rethrows the error; fails the test when the stream ends empty.
template <class T>
T waitForEmission(const Stream<T>& stream, std::chrono::milliseconds timeout = kDefaultTimeout) {
  Recorded<T> recorded = waitForEmissions(stream, 1, timeout);
  if (!recorded.values.empty()) return std::move(recorded.values.front());
  if (!recorded.errors.empty()) std::rethrow_exception(recorded.errors.front());
  throw MainLoopTimeout("stream ended without a value");
}

/// A task started now and left running on the main loop while the test
/// drives the rest; its outcome is kept for the test to look at.
template <class T>
class RunningTask {
 public:
  explicit RunningTask(Task<T> task) {
    spawn([](Task<T> inner, std::shared_ptr<Outcome> out) -> Task<void> {
      try {
        if constexpr (std::is_void_v<T>) {
          co_await std::move(inner);
          out->value.emplace(true);
        } else {
          out->value.emplace(co_await std::move(inner));
        }
      } catch (...) {
        out->error = std::current_exception();
      }
      out->done = true;
    }(std::move(task), outcome_));
  }

  bool done() const { return outcome_->done; }
  /// Pumps until the task has ended; a timeout fails the test.
  void wait(std::chrono::milliseconds timeout = kDefaultTimeout) const {
    runUntil([this] { return outcome_->done; }, timeout, "task did not end");
  }
  /// The value of a task that has ended, or its error raised again.
  T value() const {
    if (outcome_->error) std::rethrow_exception(outcome_->error);
    if constexpr (std::is_void_v<T>) {
      return;
    } else {
      return *outcome_->value;
    }
  }
  /// Waits for the end: the error's text, or "no failure".
  std::string failure() const {
    wait();
    if (!outcome_->error) return "no failure";
    try {
      std::rethrow_exception(outcome_->error);
    } catch (const std::exception& e) {
      return e.what();
    }
  }

 private:
  struct Outcome {
    bool done = false;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    std::exception_ptr error;
  };
  std::shared_ptr<Outcome> outcome_ = std::make_shared<Outcome>();
};

}  // namespace tarvex::testing
