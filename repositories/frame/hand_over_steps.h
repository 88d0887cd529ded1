// SPDX-License-Identifier: MIT
#pragma once
// The hand-overs of one write, in order, given to commitLocalWrite as one.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/async/task.h"
#include "repositories/frame/hand_over.h"

namespace tarvex {

/// One hand-over of a write: like the hand-over of commitLocalWrite, a
/// lambda that returns the task of an interceptor method and is no coroutine.
using HandOverStep = std::function<Task<void>()>;

/// Runs the steps in order, each awaited as handOverLogged does: inside the
/// write's transaction the first failure raises and the write goes with it;
/// after a commit a failure is logged and the next step still runs.
inline Task<void> handOverSteps(std::vector<HandOverStep> steps, std::string what) {
  for (HandOverStep& step : steps) {
    auto handing = handOverLogged(step(), what);
    co_await std::move(handing);
  }
}

}  // namespace tarvex
