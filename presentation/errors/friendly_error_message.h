// SPDX-License-Identifier: MIT
#pragma once

#include <exception>
#include <string>

namespace tarvex {

class AppLocalizations;

/// Any error as one sentence for the user, worded in the reader's language
/// (`messages`) when it is shown: the one place where a screen turns an error
/// into text. None and anything unknown give errorUnexpected; a Refusal its
/// kind's text; an AppException its message (a refusal it carries worded
/// here); a StateError its own text, which names what the user may not do;
/// a text that could not be read (a parser's refusal: JSON, numbers, dates,
/// our refusal frames) errorInvalidFormat; a wait that ran out of time
/// errorTimeout.
std::string friendlyErrorMessage(const AppLocalizations& messages, std::exception_ptr error);

}  // namespace tarvex
