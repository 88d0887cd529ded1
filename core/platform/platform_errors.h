// SPDX-License-Identifier: MIT
#pragma once
// Failures of the desktop's facilities that no caller waits for (a plug-in
// answer nobody handles, a D-Bus call made and left): they go to one
// process-wide handler, which the shell points at the central error reporter.
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>

namespace tarvex {

/// A facility refused or failed: which one, the platform's error code and its
/// sentence.
class PlatformError : public std::runtime_error {
 public:
  PlatformError(std::string facility, std::string code, const std::string& message)
      : std::runtime_error(facility + " (" + code + "): " + message),
        facility_(std::move(facility)),
        code_(std::move(code)) {}
  const std::string& facility() const noexcept { return facility_; }
  const std::string& code() const noexcept { return code_; }

 private:
  std::string facility_;
  std::string code_;
};

using PlatformErrorHandler = std::function<void(std::exception_ptr)>;

/// Installs the handler and returns the previous one. An empty handler
/// restores the default, which logs a warning. Main thread only.
PlatformErrorHandler setPlatformErrorHandler(PlatformErrorHandler handler);
/// Hands `error` to the handler. Never throws.
void reportPlatformError(std::exception_ptr error) noexcept;

}  // namespace tarvex
