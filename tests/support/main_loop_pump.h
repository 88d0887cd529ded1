// SPDX-License-Identifier: MIT
#pragma once
// Pumping the GLib default main context until something happens, with a time
// limit, free of GoogleTest: the test helpers that the benchmark programs
// share use it; tests use main_loop_runner.h, which fails the test on a
// timeout.
#include <glib.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>

namespace tarvex::testing {

class MainLoopTimeout : public std::runtime_error {
 public:
  explicit MainLoopTimeout(const std::string& what) : std::runtime_error(what) {}
};

// Pumps the default context until `done()` is true; false on timeout.
inline bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  GMainContext* context = g_main_context_default();
  bool expired = false;
  // The timeout source also wakes a blocking iteration when nothing else would.
  guint timer = g_timeout_add_full(
      G_PRIORITY_HIGH, static_cast<guint>(timeout.count()),
      [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &expired, nullptr);
  while (!done() && !expired) g_main_context_iteration(context, TRUE);
  if (!expired) g_source_remove(timer);
  return done();
}

// Like pumpUntil, but a timeout throws MainLoopTimeout("`what` within N ms").
inline void pumpUntilOrThrow(const std::function<bool()>& done, std::chrono::milliseconds timeout,
                             const std::string& what) {
  if (!pumpUntil(done, timeout)) throw MainLoopTimeout(what + " within " + std::to_string(timeout.count()) + " ms");
}

// Lets the default context run for `duration` (timers fire, posts run).
inline void runFor(std::chrono::milliseconds duration) {
  pumpUntil([] { return false; }, duration);
}

// Runs every source that is ready now, without waiting.
inline void drainPending() {
  GMainContext* context = g_main_context_default();
  while (g_main_context_iteration(context, FALSE)) {
  }
}

}  // namespace tarvex::testing
