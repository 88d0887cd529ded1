// SPDX-License-Identifier: MIT
#include "support/main_loop_runner.h"

#include <gtest/gtest.h>

namespace tarvex::testing {

void runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout, const std::string& what) {
  if (pumpUntil(done, timeout)) return;
  ADD_FAILURE() << what << " within " << timeout.count() << " ms";
  throw MainLoopTimeout(what);
}

}  // namespace tarvex::testing
