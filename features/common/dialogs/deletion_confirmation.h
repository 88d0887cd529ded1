// SPDX-License-Identifier: MIT
#pragma once
// The confirmed answer of a delete question: the deletion runs while the
// question stays up; done, the question closes; refused, it stays open with
// the refusal shown over the screen that asked.

#include <functional>

#include "core/async/task.h"
#include "features/common/dialogs/show_dialog.h"

namespace Gtk {
class Widget;
}

namespace tarvex {

Task<void> deleteThenClose(Gtk::Widget& asker, std::function<Task<void>()> deletion, DialogHandle<bool> question);

}  // namespace tarvex
