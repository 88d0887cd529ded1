// SPDX-License-Identifier: MIT
#pragma once
// The end of both turn dialogs' submit.

#include <memory>
#include <string>

#include "core/async/task.h"
#include "features/common/dialogs/show_dialog.h"

namespace Gtk {
class Widget;
}

namespace tarvex {

class DirtyTracker;

/// Awaits the turn's opening or closing. A failure is shown over the dialog,
/// which stays open with what was typed; on success the form counts as
/// saved, the dialog closes and `successText` is shown.
Task<void> finishTurnDialog(Gtk::Widget& body, Task<void> operation, std::shared_ptr<DirtyTracker> tracker,
                            DialogHandle<bool> dialog, std::string successText);

}  // namespace tarvex
