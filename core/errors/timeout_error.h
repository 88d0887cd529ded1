// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>

namespace tarvex {

/// A wait that ran out of time: no answer from the server to a hello, a
/// sign-in, a command. Its text is the one the user or the log sees.
class TimeoutError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace tarvex
