// SPDX-License-Identifier: MIT
#include "core/platform/platform_errors.h"

#include <utility>

#include "core/utils/app_logger.h"

namespace tarvex {
namespace {

// Keeps one process-wide handler for failures that have no waiting caller. Installing swaps it and
// hands back the old one; reporting calls it, or logs a warning when it is empty. Whatever the
// handler or the logging throws is swallowed.
PlatformErrorHandler& handler() {
  static PlatformErrorHandler current;
  return current;
}

std::string textOf(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace

PlatformErrorHandler setPlatformErrorHandler(PlatformErrorHandler next) {
  return std::exchange(handler(), std::move(next));
}

void reportPlatformError(std::exception_ptr error) noexcept {
  try {
    if (handler()) {
      handler()(error);
      return;
    }
    AppLogger::warning("Platform error: " + textOf(error));
  } catch (...) {
  }
}

}  // namespace tarvex
