// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace tarvex {

/// A value built in code with an argument that breaks its rule: which
/// parameter, the value it was given and why it is refused.
///
/// what() is "Invalid argument (<name>): <message>" and never shows the value,
/// which may be a secret (a pass phrase); invalidValue() gives it to callers
/// that know what they hold.
class ArgumentError : public std::invalid_argument {
 public:
  ArgumentError(std::string name, std::string invalidValue, std::string message)
      : std::invalid_argument("Invalid argument (" + name + "): " + message),
        name_(std::move(name)),
        invalidValue_(std::move(invalidValue)),
        message_(std::move(message)) {}

  const std::string& name() const noexcept { return name_; }
  const std::string& invalidValue() const noexcept { return invalidValue_; }
  const std::string& message() const noexcept { return message_; }

 private:
  std::string name_;
  std::string invalidValue_;
  std::string message_;
};

}  // namespace tarvex
