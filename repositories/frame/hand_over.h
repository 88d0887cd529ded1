// SPDX-License-Identifier: MIT
#pragma once

#include <exception>
#include <string>

#include "core/async/cancellation.h"
#include "core/async/task.h"
#include "core/utils/app_logger.h"
#include "network/sync/hand_over_journal.h"

namespace tarvex {

/// Awaits a write interceptor's hand-over of a write that has committed: a
/// failure is logged as "<what> hand-over failed: <error>" and the local write
/// stays. Cancellation still ends the caller. Inside the write's own
/// transaction (commitWithHandOver) a failure is raised instead: the write
/// goes with it.
inline Task<void> handOverLogged(Task<void> handOver, std::string what) {
  try {
    co_await std::move(handOver);
  } catch (const OperationCancelled&) {
    throw;
  } catch (const std::exception& error) {
    if (HandOverJournal::current()) throw;
    AppLogger::error(what + " hand-over failed: " + error.what());
  } catch (...) {
    if (HandOverJournal::current()) throw;
    AppLogger::error(what + " hand-over failed");
  }
}

}  // namespace tarvex
