// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "core/async/task.h"

namespace tarvex {

/// How a child process ended and what it wrote.
struct ProcessResult {
  /// The exit status; minus the signal's number when a signal ended it.
  int exitCode = 0;
  std::string standardOutput;
  std::string standardError;

  bool operator==(const ProcessResult&) const = default;
};

/// The program could not be started at all (not found, not executable).
class ProcessStartError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Runs programs as child processes.
class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;

  /// Runs `executable` with `arguments` as its argument vector: no shell, so
  /// nothing in an argument is ever interpreted. A name without a slash is
  /// looked up on the search path (PATH). The child's standard input is
  /// empty. Completes once the child has ended; fails with ProcessStartError
  /// when it cannot be started. A non-zero exit is a result, not an error.
  virtual Task<ProcessResult> run(std::string executable, std::vector<std::string> arguments) = 0;
};

/// ProcessRunner over GIO's GSubprocess, waiting on the main context. It
/// holds no state. A stop requested on the awaiting task ends the await; the
/// child is left to finish on its own.
class SystemProcessRunner final : public ProcessRunner {
 public:
  Task<ProcessResult> run(std::string executable, std::vector<std::string> arguments) override;
};

}  // namespace tarvex
