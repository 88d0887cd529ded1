// SPDX-License-Identifier: MIT
#include "ui/support/wait.h"

#include <glib.h>

#include <thread>

namespace tarvex::uitest {

// Both waits test done() before the first pause and once more when the limit has passed, so a
// condition met during the last pause still counts; this one sleeps 2 ms only when the main
// context had nothing to dispatch.
bool runMainLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return done();
    if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(2ms);
  }
  return true;
}

bool pollUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return done();
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

}  // namespace tarvex::uitest
