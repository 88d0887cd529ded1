// SPDX-License-Identifier: MIT
#pragma once
// The confirmation of deleting a recorded purchase or waste record: the
// question, the administrator's reason (required, as the data layer and the
// server require it) and the destructive action.

#include <functional>
#include <string>

#include "core/async/task.h"

namespace Gtk {
class Widget;
}

namespace tarvex {

struct ReasonedDeleteOptions {
  std::string title;
  std::string message;
  /// Deletes with the trimmed reason; a failure is raised (a refused command too).
  std::function<Task<void>(std::string reason)> remove;
  /// After the deletion, once the confirmation has closed.
  std::function<void()> onDeleted{};
};

/// Opens the confirmation; returns at once. A blank reason shows "Motivo
/// obligatorio" under the field; a failed deletion shows the refusal and
/// keeps the confirmation open; a second press while one runs does nothing.
///
/// Widget names: "delete-reason", "delete-cancel", "delete-confirm".
void showReasonedDeleteDialog(Gtk::Widget& context, ReasonedDeleteOptions options);

}  // namespace tarvex
