// SPDX-License-Identifier: MIT
#include "features/common/dialogs/deletion_confirmation.h"

#include <exception>
#include <utility>

#include "core/async/cancellation.h"
#include "features/common/errors/error_snackbar.h"
#include "features/common/errors/widget_liveness.h"

namespace tarvex {

Task<void> deleteThenClose(Gtk::Widget& asker, std::function<Task<void>()> deletion, DialogHandle<bool> question) {
  WidgetLiveness liveness(asker);
  try {
    auto removing = deletion();
    co_await std::move(removing);
    if (liveness.mounted()) question.close();
  } catch (const OperationCancelled&) {
    throw;
  } catch (...) {
    if (Gtk::Widget* shown = liveness.mounted()) showCaughtErrorSnackbar(*shown, std::current_exception());
  }
}

}  // namespace tarvex
