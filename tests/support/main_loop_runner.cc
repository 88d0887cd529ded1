// SPDX-License-Identifier: MIT
#include "support/main_loop_runner.h"

#include <gtest/gtest.h>

namespace tarvex::testing {

// Pumps the main context and reports a hang twice: the recorded failure stands even if a caller
// catches the exception.
void runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout, const std::string& what) {
  const std::chrono::milliseconds limit = hangGuard(timeout);
  if (pumpUntil(done, limit)) return;
  ADD_FAILURE() << what << " within " << limit.count() << " ms";
  throw MainLoopTimeout(what);
}

}  // namespace tarvex::testing
