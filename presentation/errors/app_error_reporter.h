// SPDX-License-Identifier: MIT
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tarvex {

class Clock;

/// A stack trace as text; none when none is known.
using StackTrace = std::optional<std::string>;

/// @brief The one place where errors nobody caught end: logged at error level,
/// then handed to one listener (the root app's, which publishes them to the
/// notification holder), the same text at most once every 5 seconds and never
/// in the middle of a frame. Main thread only.
///
/// Log lines carry no secret: passwords, stored password hashes and the
/// access point's pass phrase are masked (presentation/errors/secret_masking.h).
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
  /// The time the 5-second rule reads; nullptr puts the system clock back.
  static void setClock(std::shared_ptr<Clock> clock);

  /// Never throws. A missing stack trace is taken here. The listener is the
  /// one set when it is called: a listener cleared while the call waited for
  /// the end of a frame is not called.
  static void report(std::exception_ptr error, StackTrace stackTrace, std::string_view context);
};

}  // namespace tarvex
