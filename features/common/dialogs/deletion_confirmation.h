// SPDX-License-Identifier: MIT
#pragma once
// The confirmed answer of a delete question: the deletion runs while the
// question stays up; done, the question closes; refused, it stays open with
// the refusal shown over the screen that asked.

#include <functional>
#include <optional>
#include <string>

#include "core/async/task.h"
#include "features/common/dialogs/show_dialog.h"

namespace Gtk {
class Widget;
}

namespace tarvex {

class AsyncScope;

Task<void> deleteThenClose(Gtk::Widget& asker, std::function<Task<void>()> deletion, DialogHandle<bool> question);

/// The delete question of a record: `title` and `message`, "Cancel" and a
/// destructive "Delete" (with `positiveIcon` when given) whose answer runs
/// `deletion` in `scope` as deleteThenClose does.
void confirmDeletion(Gtk::Widget& asker, AsyncScope& scope, std::string title, std::string message,
                     std::function<Task<void>()> deletion, std::optional<int> positiveIcon = std::nullopt);

}  // namespace tarvex
