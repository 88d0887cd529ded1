// SPDX-License-Identifier: MIT
#include "presentation/errors/app_error_reporter.h"

#include <chrono>

#include "core/async/clock.h"
#include "core/l10n/app_exception.h"
#include "core/utils/app_logger.h"
#include "core/utils/stack_trace.h"
#include "presentation/errors/secret_masking.h"

namespace tarvex {
namespace {

// Logs an error, then hands it to a single listener unless the same text was published less than
// five seconds ago. The steps of report() run in a fixed order: complete the trace, log, look for
// a listener, apply the repeat rule, then deliver at once or after the current frame. The setters
// and report() share one state object that has no lock.
constexpr auto kRepeatWindow = std::chrono::microseconds(5'000'000);

// Touched only by the main loop.
struct ReporterState {
  AppErrorReporter::Listener listener;
  std::optional<AppErrorReporter::FrameScheduler> frameScheduler;
  std::shared_ptr<Clock> clock;
  std::optional<std::string> lastPublishedText;
  std::optional<Clock::TimePoint> lastPublishedAt;
};

ReporterState& reporter() {
  static ReporterState state;
  return state;
}

Clock& reporterClock() {
  ReporterState& state = reporter();
  // Filled on demand, which is also how a null clock given to setClock() turns back into the
  // system clock.
  if (!state.clock) state.clock = systemClock();
  return *state.clock;
}

bool shouldPublish(const std::string& text, Clock::TimePoint now) {
  const ReporterState& state = reporter();
  // Only the last published text is remembered, so A, B, A in quick succession are all published.
  // A at 0 s, 4 s and 5 s is published at 0 s and 5 s, because a suppressed repeat does not move
  // the time.
  return state.lastPublishedText != text || !state.lastPublishedAt ||
         now - *state.lastPublishedAt >= kRepeatWindow;
}

// The listener runs outside the reporter's own guard, but what it throws must
// not leave report(): it is called from the uncaught-error handler.
void deliver(std::exception_ptr error, const StackTrace& stackTrace) {
  // A copy, so a listener that clears or replaces itself while running does not destroy the
  // function being executed.
  const AppErrorReporter::Listener listener = reporter().listener;
  if (!listener) return;
  try {
    listener(error, stackTrace);
  } catch (...) {
    AppLogger::error(maskSecrets("Error reporter listener failed: " + errorText(std::current_exception())));
  }
}

}  // namespace

void AppErrorReporter::setListener(Listener next) { reporter().listener = std::move(next); }
void AppErrorReporter::clearListener() { reporter().listener = nullptr; }
void AppErrorReporter::setFrameScheduler(std::optional<FrameScheduler> scheduler) {
  reporter().frameScheduler = std::move(scheduler);
}
void AppErrorReporter::setClock(std::shared_ptr<Clock> clock) { reporter().clock = std::move(clock); }

void AppErrorReporter::report(std::exception_ptr error, StackTrace stackTrace, std::string_view context) {
  bool deferred = false;
  try {
    if (!stackTrace) stackTrace = captureStackTrace(1);
    const std::string text = errorText(error);
    AppLogger::error(maskSecrets(std::string(context) + ": " + text + "\n" + *stackTrace));

    ReporterState& state = reporter();
    // Leaves before the text is recorded, so an error that met no listener does not suppress its
    // repeat once one is set.
    if (!state.listener) return;
    const Clock::TimePoint now = reporterClock().now();
    if (!shouldPublish(text, now)) return;
    // Recorded before delivery: a listener that reports the same text again is stopped by the
    // repeat rule instead of recursing.
    state.lastPublishedText = text;
    state.lastPublishedAt = now;

    if (state.frameScheduler && state.frameScheduler->inFrame && state.frameScheduler->afterFrame) {
      try {
        if (state.frameScheduler->inFrame()) {
          state.frameScheduler->afterFrame([error, stackTrace] { deliver(error, stackTrace); });
          deferred = true;
        }
      } catch (...) {
        deferred = false;
      }
    }
  } catch (...) {
    return;  // the reporter's own steps never throw; the error stays logged when it could be
  }
  if (!deferred) deliver(error, stackTrace);
}

}  // namespace tarvex
