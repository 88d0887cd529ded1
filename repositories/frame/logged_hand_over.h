// SPDX-License-Identifier: MIT
#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "core/async/cancellation.h"
#include "core/async/task.h"
#include "core/utils/app_logger.h"

namespace tarvex {

/// Awaits a hand-over to the write interceptor after a committed local write:
/// a failure is logged as "<what> hand-over failed: <error>" and the local
/// write stays. Cancellation passes.
inline Task<void> loggedHandOver(Task<void> handOver, std::string what) {
  try {
    co_await std::move(handOver);
  } catch (const OperationCancelled&) {
    throw;
  } catch (const std::exception& error) {
    AppLogger::error(what + " hand-over failed: " + error.what());
  } catch (...) {
    AppLogger::error(what + " hand-over failed");
  }
}

}  // namespace tarvex
