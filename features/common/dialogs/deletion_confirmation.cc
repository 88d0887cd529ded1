// SPDX-License-Identifier: MIT
#include "features/common/dialogs/deletion_confirmation.h"

#include <exception>
#include <utility>

#include "core/async/cancellation.h"
#include "core/async/spawn.h"
#include "core/l10n/app_localizations.h"
#include "features/common/errors/error_snackbar.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/kit/step_failure.h"

namespace tarvex {

// Runs a deletion while its question stays on screen. The positive button set up by
// confirmDeletion spawns this coroutine in the caller's scope; it awaits the deletion and closes
// the question on success. An exception ends in the failure display instead, with the question
// left open for another press.
Task<void> deleteThenClose(Gtk::Widget& asker, std::function<Task<void>()> deletion, DialogHandle<bool> question) {
  WidgetLiveness liveness(asker);
  try {
    // The coroutine's frame holds deletion by value, so a lambda's captures outlive the await.
    auto removing = deletion();
    co_await std::move(removing);
    if (liveness.mounted()) question.close();
  } catch (...) {
    showStepFailure(liveness);
  }
}

void confirmDeletion(Gtk::Widget& asker, AsyncScope& scope, std::string title, std::string message,
                     std::function<Task<void>()> deletion, std::optional<int> positiveIcon) {
  // The button's handler outlives this call, so asker and scope must still exist when it is
  // pressed.
  Gtk::Widget* owner = &asker;
  AsyncScope* tasks = &scope;
  showBinaryDialog(asker, BinaryDialogOptions{
                              .title = std::move(title),
                              .message = std::move(message),
                              .onPositive =
                                  [owner, tasks, deletion = std::move(deletion)](const DialogHandle<bool>& dialog) {
                                    // Passes a copy, keeping the original for a retry.
                                    tasks->spawn(deleteThenClose(*owner, deletion, dialog));
                                  },
                              .isDestructive = true,
                              .positiveButton = std::string(currentL10n()->commonDelete()),
                              .positiveIcon = positiveIcon});
}

}  // namespace tarvex
