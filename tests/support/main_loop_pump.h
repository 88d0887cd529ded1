// SPDX-License-Identifier: MIT
#pragma once
// Pumping the GLib default main context until something happens, free of
// GoogleTest: the test helpers that the benchmark programs share use it;
// tests use main_loop_runner.h, which fails the test on a hang.
//
// A wait for something a working program does has no deadline, only a hang
// guard (kHangGuard): no test may pass or fail by how fast the machine is.
#include <glib.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>

namespace tarvex::testing {

using namespace std::chrono_literals;

// How long a wait for a condition may last before it counts as a hang: far
// beyond any loaded machine, and short of CTest's limit on a whole test so a
// hang fails with its own message.
inline constexpr std::chrono::milliseconds kHangGuard = 60s;

// The limit of a wait for a condition: never shorter than the hang guard.
inline std::chrono::milliseconds hangGuard(std::chrono::milliseconds asked) { return std::max(asked, kHangGuard); }

class MainLoopTimeout : public std::runtime_error {
 public:
  explicit MainLoopTimeout(const std::string& what) : std::runtime_error(what) {}
};

// Pumps the default context until `done()` is true; false once `timeout`
// has passed. The primitive: it keeps the limit it is given.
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

// Waits for `done()`; a hang (see hangGuard) throws MainLoopTimeout("`what` within N ms").
inline void pumpUntilOrThrow(const std::function<bool()>& done, std::chrono::milliseconds timeout,
                             const std::string& what) {
  const std::chrono::milliseconds limit = hangGuard(timeout);
  if (!pumpUntil(done, limit)) throw MainLoopTimeout(what + " within " + std::to_string(limit.count()) + " ms");
}

// Runs what is ready in short steps until `done()`, for a condition that no
// source of the loop wakes (a socket the test reads itself); false once the
// hang guard has passed.
inline bool pumpInStepsUntil(const std::function<bool()>& done) {
  const gint64 end = g_get_monotonic_time() + std::chrono::microseconds(kHangGuard).count();
  while (!done()) {
    if (g_get_monotonic_time() >= end) return false;
    if (!g_main_context_iteration(g_main_context_default(), FALSE)) g_usleep(1000);
  }
  return true;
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
