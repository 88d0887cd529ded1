// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarvex::testing {

/// Records the text of every GLib log message written (any level, debug
/// included, from any thread) while the object lives. Messages still go on
/// to GLib's default writer. The first capture installs the process's log
/// writer, which stays; nothing else in the tests may install one.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> messages() const;
  /// True when some message contains `text`.
  bool contains(std::string_view text) const;

 private:
  friend struct LogCaptureRegistry;
  std::vector<std::string> messages_;
};

}  // namespace tarvex::testing
