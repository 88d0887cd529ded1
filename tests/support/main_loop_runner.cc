// SPDX-License-Identifier: MIT
#include "support/main_loop_runner.h"

#include <glib.h>
#include <gtest/gtest.h>

namespace tarvex::testing {

bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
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

void runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout, const std::string& what) {
  if (pumpUntil(done, timeout)) return;
  ADD_FAILURE() << what << " within " << timeout.count() << " ms";
  throw MainLoopTimeout(what);
}

void runFor(std::chrono::milliseconds duration) {
  pumpUntil([] { return false; }, duration);
}

void drainPending() {
  GMainContext* context = g_main_context_default();
  while (g_main_context_iteration(context, FALSE)) {
  }
}

}  // namespace tarvex::testing
