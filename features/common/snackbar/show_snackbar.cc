// SPDX-License-Identifier: MIT
#include "features/common/snackbar/show_snackbar.h"

#include "core/utils/app_logger.h"
#include "features/common/overlay/root_overlay.h"
#include "features/common/snackbar/snackbar_stack_view.h"

namespace tarvex {

// Puts messages on the shared snackbar stack and closes the error ones again. The shared view is
// attached to the overlay around the context first, so that the stack has a place to appear when
// the message is added.
void showTarvexSnackbar(Gtk::Widget& context, const std::string& message, SnackbarVariant variant,
                        std::chrono::milliseconds duration, std::vector<TarvexSnackbarAction> actions) {
  RootOverlay* overlay = RootOverlay::of(context);
  if (overlay == nullptr) {
    AppLogger::debug("Snackbar no mostrado: contexto sin Overlay ancestro");
    return;
  }
  SnackbarStackView::shared().attachTo(*overlay);
  SnackbarStack::shared().show(TarvexSnackbar{message, variant, [] {}, duration, std::move(actions)});
}

void closeErrorSnackbars() {
  SnackbarStack& stack = SnackbarStack::shared();
  // The ids are gathered first, so that beginRemove is free to change the list without disturbing
  // the loop over it.
  std::vector<std::string> errors;
  for (const auto& item : stack.items())
    if (item->snackbar.variant == SnackbarVariant::error) errors.push_back(item->id);
  for (const std::string& id : errors) stack.beginRemove(id);
}

}  // namespace tarvex
