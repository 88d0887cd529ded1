// SPDX-License-Identifier: MIT
#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tarvex {

/// A stack trace as text; none when none is known.
using StackTrace = std::optional<std::string>;

/// @brief The one place where errors nobody caught end: logged at error level,
/// then handed to one listener (the root app's, which publishes them to the
/// notification holder), the same text at most once every 5 seconds and never
/// in the middle of a frame. Main thread only.
class AppErrorReporter {
 public:
  using Listener = std::function<void(std::exception_ptr error, const StackTrace& stackTrace)>;

  /// Where the reporter asks whether a frame is being drawn and defers its
  /// listener to after it. Without one the listener is called at once.
  struct FrameScheduler {
    std::function<bool()> inFrame;
    std::function<void(std::function<void()>)> afterFrame;
  };

  static void setListener(Listener listener);
  static void clearListener();
  static void setFrameScheduler(std::optional<FrameScheduler> scheduler);

  /// Never throws. A missing stack trace is taken here.
  static void report(std::exception_ptr error, StackTrace stackTrace, std::string_view context);
};

}  // namespace tarvex
