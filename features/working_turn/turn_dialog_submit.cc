// SPDX-License-Identifier: MIT
#include "features/working_turn/turn_dialog_submit.h"

#include <utility>

#include "features/common/errors/widget_liveness.h"
#include "features/common/kit/step_failure.h"
#include "features/common/overlay/root_overlay.h"
#include "features/common/snackbar/show_snackbar.h"
#include "presentation/forms/dirty_tracker.h"

namespace tarvex {

// The coroutine holds its arguments by value, except the body, which may be gone after the wait;
// from then on it is reached only through the liveness check.
Task<void> finishTurnDialog(Gtk::Widget& body, Task<void> operation, std::shared_ptr<DirtyTracker> tracker,
                            DialogHandle<bool> dialog, std::string successText) {
  WidgetLiveness liveness(body);
  try {
    co_await std::move(operation);
  } catch (...) {
    showStepFailure(liveness);
    co_return;
  }
  Gtk::Widget* mounted = liveness.mounted();
  if (mounted == nullptr) co_return;
  tracker->reset();
  // Looked up before the close, because the search starts from the body while it is still mounted.
  RootOverlay* overlay = RootOverlay::of(*mounted);
  dialog.close(true);
  if (overlay != nullptr) showTarvexSnackbar(*overlay, successText, SnackbarVariant::success);
}

}  // namespace tarvex
