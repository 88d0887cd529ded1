// SPDX-License-Identifier: MIT
#include "features/common/errors/error_snackbar.h"

#include "core/l10n/app_localizations.h"
#include "features/common/snackbar/show_snackbar.h"

namespace tarvex {

void showErrorSnackbar(Gtk::Widget& context, std::optional<std::string> message, std::exception_ptr, StackTrace) {
  showTarvexSnackbar(context, message ? *message : std::string(currentL10n()->errorUnexpected()), SnackbarVariant::error,
                     std::chrono::seconds(8));
}

void showCaughtErrorSnackbar(Gtk::Widget& context, std::exception_ptr error, StackTrace stackTrace) {
  showErrorSnackbar(context, std::nullopt, error, std::move(stackTrace));
}

void showPrintErrorSnackbar(Gtk::Widget& context, std::exception_ptr error, const std::string& fallbackMessage,
                            StackTrace stackTrace) {
  showErrorSnackbar(context, fallbackMessage, error, std::move(stackTrace));
}

}  // namespace tarvex
