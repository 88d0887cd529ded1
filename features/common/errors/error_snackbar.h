// SPDX-License-Identifier: MIT
#pragma once

#include <exception>
#include <optional>
#include <string>

#include "core/async/task.h"
#include "presentation/errors/app_error_reporter.h"

namespace Gtk {
class Widget;
}

namespace tarvex {

/// The error notification: an error snackbar for 8 seconds, with the copy
/// and e-mail report actions when an error object is given. Without a
/// message it says errorUnexpected.
void showErrorSnackbar(Gtk::Widget& context, std::optional<std::string> message = std::nullopt,
                       std::exception_ptr error = nullptr, StackTrace stackTrace = std::nullopt);
/// A caught failure: an AppException or a Refusal shows its own message
/// (shownAppException; report actions only for a technical detail), anything
/// else its friendly message.
void showCaughtErrorSnackbar(Gtk::Widget& context, std::exception_ptr error, StackTrace stackTrace = std::nullopt);
/// The printing paths' form: like showCaughtErrorSnackbar for an
/// AppException or a Refusal, else `fallbackMessage` with the error.
void showPrintErrorSnackbar(Gtk::Widget& context, std::exception_ptr error, const std::string& fallbackMessage,
                            StackTrace stackTrace = std::nullopt);

/// The two report actions. Copy: the report on the clipboard (appClipboard()),
/// then the success snackbar errorCopied. E-mail: the report's mail link to
/// the support address, opened with launchExternalUri. A context that left
/// its window by then shows nothing.
Task<void> copyErrorReport(Gtk::Widget& context, std::exception_ptr error, StackTrace stackTrace);
Task<void> emailErrorReport(Gtk::Widget& context, std::exception_ptr error, StackTrace stackTrace);

}  // namespace tarvex
