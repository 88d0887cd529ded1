// SPDX-License-Identifier: MIT
#include "features/common/kit/step_failure.h"

#include <exception>

#include "core/async/cancellation.h"
#include "features/common/errors/error_snackbar.h"
#include "features/common/errors/widget_liveness.h"

namespace tarvex {

namespace {

// The caught failure; a cancellation is thrown on (the step's owner is going).
std::exception_ptr caughtUnlessCancelled() {
  const std::exception_ptr error = std::current_exception();
  try {
    std::rethrow_exception(error);
  } catch (const OperationCancelled&) {
    throw;
  } catch (...) {
  }
  return error;
}

}  // namespace

void showStepFailure(const WidgetLiveness& widget, std::optional<std::string> message) {
  const std::exception_ptr error = caughtUnlessCancelled();
  Gtk::Widget* mounted = widget.mounted();
  if (mounted == nullptr) return;
  if (message) {
    showErrorSnackbar(*mounted, std::move(message), error);
  } else {
    showCaughtErrorSnackbar(*mounted, error);
  }
}

}  // namespace tarvex
