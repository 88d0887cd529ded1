// SPDX-License-Identifier: MIT
#pragma once

#include <exception>
#include <string>

namespace tarvex {

class AppLocalizations;

/// Any error as one sentence for the user: none and anything unknown give
/// errorUnexpected; an AppException its own message; a text that could not
/// be read (a parser's refusal: JSON, numbers, dates, our refusal frames)
/// errorInvalidFormat; a wait that ran out of time errorTimeout.
std::string friendlyErrorMessage(const AppLocalizations& messages, std::exception_ptr error);

}  // namespace tarvex
