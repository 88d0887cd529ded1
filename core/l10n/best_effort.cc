// SPDX-License-Identifier: MIT
#include "core/l10n/best_effort.h"

#include <exception>
#include <string>

#include "core/l10n/app_exception.h"

namespace tarvex {

// Joins the context and the text of the exception being handled into one line and hands it to the
// logger method for the level; outside a catch block the text would be "null".
void logBestEffortFailure(std::string_view context, LogLevel level, std::string_view tag) {
  std::string line(context);
  line += ": ";
  line += errorText(std::current_exception());
  switch (level) {
    case LogLevel::debug: AppLogger::debug(line, tag); break;
    case LogLevel::info: AppLogger::info(line, tag); break;
    case LogLevel::warning: AppLogger::warning(line, tag); break;
    case LogLevel::error: AppLogger::error(line, tag); break;
  }
}

}  // namespace tarvex
