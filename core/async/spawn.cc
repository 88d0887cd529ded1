// SPDX-License-Identifier: MIT
#include "core/async/spawn.h"

#include <glib.h>

#include <mutex>
#include <utility>
#include <vector>

namespace tarvex {

namespace {
// Runs tasks that have no awaiter and sends what escapes them to one replaceable handler, or to
// the GLib log when none is set. Both spawn functions go through runDetached(); a scope adds its
// stop token and a callback that counts the task out and resumes the joiners at zero. The mutex
// guards the handler because Worker::loop() reports from its own thread.
std::mutex handlerMutex;
UncaughtErrorHandler& installedHandler() {
  static UncaughtErrorHandler handler;
  return handler;
}

void logUncaught(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    g_critical("Uncaught error in a task: %s", e.what());
  } catch (...) {
    g_critical("Uncaught error in a task (not a std::exception)");
  }
}
}  // namespace

UncaughtErrorHandler setUncaughtErrorHandler(UncaughtErrorHandler handler) {
  std::lock_guard lock(handlerMutex);
  return std::exchange(installedHandler(), std::move(handler));
}

void reportUncaughtError(std::exception_ptr error) noexcept {
  UncaughtErrorHandler handler;
  {
    std::lock_guard lock(handlerMutex);
    // Copied out so that the handler runs unlocked; one that calls setUncaughtErrorHandler() would
    // otherwise deadlock.
    handler = installedHandler();
  }
  try {
    if (handler) {
      handler(error);
      return;
    }
  } catch (...) {
    // A handler that throws must not take the process down; log both.
    logUncaught(std::current_exception());
  }
  logUncaught(error);
}

namespace detail {
DetachedTask runDetached(Task<void> task, std::stop_token, std::function<void()> onDone) {
  try {
    co_await std::move(task);
  } catch (const OperationCancelled&) {
  } catch (...) {
    reportUncaughtError(std::current_exception());
  }
  if (onDone) onDone();
}
}  // namespace detail

void spawn(Task<void> task) { detail::runDetached(std::move(task), {}, {}); }

struct AsyncScope::State {
  std::stop_source stop;
  std::size_t active = 0;
  std::vector<std::coroutine_handle<>> joiners;

  void taskEnded() {
    if (--active != 0) return;
    // Taken out first, since a resumed coroutine may join again and grow joiners during the loop.
    auto waiting = std::move(joiners);
    joiners.clear();
    for (auto joiner : waiting) joiner.resume();
  }
};

AsyncScope::AsyncScope() : state_(std::make_shared<State>()) {}

AsyncScope::~AsyncScope() { requestStop(); }

void AsyncScope::spawn(Task<void> task) {
  if (state_->stop.stop_requested()) return;
  // Counted before the start: a task that finishes inside runDetached() would otherwise decrement
  // active at 0 and wrap the unsigned count.
  ++state_->active;
  // The callback's copy of the state lets tasks end after the scope is destroyed.
  detail::runDetached(std::move(task), state_->stop.get_token(), [state = state_] { state->taskEnded(); });
}

void AsyncScope::requestStop() noexcept { state_->stop.request_stop(); }

std::stop_token AsyncScope::stopToken() const noexcept { return state_->stop.get_token(); }

std::size_t AsyncScope::activeCount() const noexcept { return state_->active; }

// A task of this scope must not await it: that task is itself counted, so active could not reach
// 0.
Task<void> AsyncScope::join() {
  struct JoinAwaiter {
    std::shared_ptr<State> state;
    bool await_ready() const noexcept { return state->active == 0; }
    void await_suspend(std::coroutine_handle<> awaiting) { state->joiners.push_back(awaiting); }
    void await_resume() const noexcept {}
  };
  JoinAwaiter awaiter{state_};
  co_await awaiter;
}

}  // namespace tarvex
