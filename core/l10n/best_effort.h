// SPDX-License-Identifier: MIT
#pragma once
// The one catch block of a step whose failure stays off the screen: a sync
// hand-over after a local write that stands, a figure read for a dashboard, a
// clean-up after a failure already reported.

#include <string_view>

#include "core/utils/app_logger.h"

namespace tarvex {

enum class LogLevel { debug, info, warning, error };

/// Called inside a catch block: logs "<context>: <the caught error's text>" at
/// `level` under `tag`. The error goes no further; a caller that must still
/// fail returns or rethrows after it.
///
///   try { … } catch (...) { logBestEffortFailure("Sync failed (non-fatal) for comanda cancel"); }
void logBestEffortFailure(std::string_view context, LogLevel level = LogLevel::debug,
                          std::string_view tag = AppLogger::kDefaultTag);

}  // namespace tarvex
