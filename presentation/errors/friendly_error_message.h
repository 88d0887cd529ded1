// SPDX-License-Identifier: MIT
#pragma once

#include <exception>
#include <optional>
#include <string>

#include "core/l10n/app_exception.h"

namespace tarvex {

class AppLocalizations;

/// Any error as one sentence for the user, worded in the reader's language
/// (`messages`) when it is shown: the one place where a screen turns an error
/// into text. None and anything unknown give errorUnexpected; a Refusal its
/// kind's text; an AppException its message (a refusal it carries worded
/// here); a refused backup file why it is refused; a StateError its own
/// text, which names what the user may not do;
/// a text that could not be read (a parser's refusal: JSON, numbers, dates,
/// our refusal frames) errorInvalidFormat; a wait that ran out of time
/// errorTimeout.
std::string friendlyErrorMessage(const AppLocalizations& messages, std::exception_ptr error);

/// The error as the application error a screen shows for a rule the user can
/// act on: an AppException as it is, a Refusal as AppException::fromRefusal,
/// a refused backup file as the custom text of why; none for anything else
/// (a fault, shown with its report).
std::optional<AppException> shownAppException(std::exception_ptr error);

}  // namespace tarvex
