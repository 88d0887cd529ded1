// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>

namespace tarvex {

/// An operation asked of an object whose state does not allow it: no
/// connection to the server, no signed-in administrator, a gateway already
/// disposed. Its text is the one the user or the log sees.
class StateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace tarvex
