// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace tarvex {

/// @brief The application's developer log: GLib structured logging, one log
/// domain per tag. There is no log file. Safe to call from any thread.
class AppLogger {
 public:
  static constexpr std::string_view kDefaultTag = "tarvexpos";

  /// Level 900.
  static void warning(std::string_view message, std::string_view tag = kDefaultTag);
  /// Debug level: shown only when G_MESSAGES_DEBUG names the tag (or "all").
  static void debug(std::string_view message, std::string_view tag = kDefaultTag);
  /// Level 800.
  static void info(std::string_view message, std::string_view tag = kDefaultTag);
  /// Level 1000. Logged as critical: GLib's error level aborts the process.
  static void error(std::string_view message, std::string_view tag = kDefaultTag);
};

}  // namespace tarvex
