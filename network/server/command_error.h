// SPDX-License-Identifier: MIT
#pragma once

#include <exception>
#include <string>

namespace tarvex {

/// The text a failed command answers with: "Bad state: " and the message of a
/// StateError, "Unsupported operation: " and the message of an
/// UnsupportedOperation, "Exception: " and the message of a Refusal in
/// the process's default language, or of anything else (a database error).
std::string commandErrorText(const std::exception_ptr& error);

}  // namespace tarvex
