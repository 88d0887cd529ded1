// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>

namespace tarvex {

/// @brief An operation the value or service does not support, with its message.
///
/// Raised by the parse functions that fail ("Unknown movement type: in "), by
/// changes to read-only image lists and by commands of an unknown entity type
/// or action. A failed command answers "Unsupported operation: " and the message.
class UnsupportedOperation : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

}  // namespace tarvex
