// SPDX-License-Identifier: MIT
#include "presentation/errors/app_error_reporter.h"

#include "core/l10n/app_exception.h"
#include "core/utils/app_logger.h"

namespace tarvex {
namespace {

AppErrorReporter::Listener& listener() {
  static AppErrorReporter::Listener current;
  return current;
}

}  // namespace

void AppErrorReporter::setListener(Listener next) { listener() = std::move(next); }
void AppErrorReporter::clearListener() { listener() = nullptr; }
void AppErrorReporter::setFrameScheduler(std::optional<FrameScheduler>) {}

void AppErrorReporter::report(std::exception_ptr error, StackTrace stackTrace, std::string_view context) {
  AppLogger::error(std::string(context) + ": " + errorText(error));
  if (listener())
    listener()(error, stackTrace);
}

}  // namespace tarvex
