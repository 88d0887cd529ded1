// SPDX-License-Identifier: MIT
#include "features/common/snackbar/show_snackbar.h"

#include "core/utils/app_logger.h"

namespace tarvex {

void showTarvexSnackbar(Gtk::Widget&, const std::string& message, SnackbarVariant, std::chrono::milliseconds,
                        std::vector<TarvexSnackbarAction>) {
  AppLogger::debug("Snackbar: " + message);
}

}  // namespace tarvex
