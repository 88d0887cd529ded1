// SPDX-License-Identifier: MIT
#pragma once

#include <exception>
#include <optional>
#include <string>

#include "core/values/value_type.h"

namespace tarvex {

/// The text a failed command or live query answers with: "Bad state: " and the message of a
/// StateError, "Unsupported operation: " and the message of an
/// UnsupportedOperation, "Exception: " and the message of a Refusal in
/// the process's default language (for the sign-in, password and policy
/// refusals "Bad state: " and the text earlier servers answered them with),
/// or of anything else (a database error).
std::string commandErrorText(const std::exception_ptr& error);

/// What a failed command answers beside its text: for a Refusal
/// {"refusal": its toJson()}, which the client's throwIfFailed raises again
/// as that refusal, worded in the client's language; nothing for any other error.
std::optional<Json> commandErrorData(const std::exception_ptr& error);

}  // namespace tarvex
