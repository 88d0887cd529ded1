// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "presentation/snackbar/snackbar_types.h"

namespace Gtk {
class Widget;
}

namespace tarvex {

/// The one way to show a short message: a snackbar on the stack of the
/// RootOverlay that holds `context`. Without one nothing is shown (a debug
/// line is logged). Returns at once.
void showTarvexSnackbar(Gtk::Widget& context, const std::string& message,
                        SnackbarVariant variant = SnackbarVariant::info,
                        std::chrono::milliseconds duration = std::chrono::seconds(4),
                        std::vector<TarvexSnackbarAction> actions = {});

/// Closes every error snackbar still shown (what a failed attempt reported,
/// once the attempt has succeeded).
void closeErrorSnackbars();

}  // namespace tarvex
