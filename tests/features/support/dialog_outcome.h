// SPDX-License-Identifier: MIT
#pragma once
// Follows a dialog's result task from a widget test: the task runs on its
// own (spawned) and the outcome is read once the test has driven the dialog.
#include <memory>
#include <optional>

#include "core/async/spawn.h"
#include "core/async/task.h"

namespace tarvex::widgettest {

template <class T>
struct DialogOutcome {
  bool done = false;
  T value{};
};

template <class T>
std::shared_ptr<DialogOutcome<T>> followDialog(Task<T> task) {
  auto outcome = std::make_shared<DialogOutcome<T>>();
  spawn([](Task<T> inner, std::shared_ptr<DialogOutcome<T>> out) -> Task<void> {
    out->value = co_await std::move(inner);
    out->done = true;
  }(std::move(task), outcome));
  return outcome;
}

}  // namespace tarvex::widgettest
