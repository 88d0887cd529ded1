// SPDX-License-Identifier: MIT
#pragma once
// SharedTask<T>: one piece of work started once and awaited by any number of
// callers, each getting a copy of its value or its error. Two rebuilds that
// need the same look-up at the same time share one run of it.
//
//   SharedTask<Row> lookUp = SharedTask<Row>::start(scope, readRow(id));
//   Row row = co_await lookUp.result();   // from as many tasks as like
//
// The work runs under the given scope: when the scope stops, pending callers
// end with the work's OperationCancelled.
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/async/completion.h"
#include "core/async/spawn.h"
#include "core/async/task.h"

namespace tarvex {

template <class T>
class SharedTask {
  struct State {
    bool settled = false;
    std::optional<T> value;
    std::exception_ptr error;
    std::vector<Completer<T>> waiting;
  };

 public:
  static SharedTask start(AsyncScope& scope, Task<T> work) {
    SharedTask shared;
    scope.spawn(run(shared.state_, std::move(work)));
    return shared;
  }

  bool isSettled() const noexcept { return state_->settled; }

  /// The work's value (a copy), or its error.
  Task<T> result() const { return resultOf(state_); }

 private:
  SharedTask() : state_(std::make_shared<State>()) {}

  static Task<void> run(std::shared_ptr<State> state, Task<T> work) {
    try {
      state->value.emplace(co_await std::move(work));
    } catch (...) {
      state->error = std::current_exception();
    }
    state->settled = true;
    for (Completer<T>& waiter : std::exchange(state->waiting, {})) {
      if (state->error) waiter.fail(state->error);
      else waiter.complete(*state->value);
    }
  }

  static Task<T> resultOf(std::shared_ptr<State> state) {
    if (!state->settled) {
      Completer<T> waiter;
      state->waiting.push_back(waiter);
      co_return co_await waiter.task();
    }
    if (state->error) std::rethrow_exception(state->error);
    co_return *state->value;
  }

  std::shared_ptr<State> state_;
};

}  // namespace tarvex
