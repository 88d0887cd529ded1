// SPDX-License-Identifier: MIT
#include "features/root/logout_confirm.h"

#include <optional>

#include "core/async/spawn.h"
#include "core/providers/provider_container.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/errors/widget_liveness.h"
#include "presentation/auth/auth.h"
#include "presentation/root/open_working_turn.h"
#include "presentation/root/sign_out_question.h"

namespace tarvex {

// Asks whether to sign out, wording the question by whether a turn is open. The turn is awaited
// first, and the widget that asked may go away meanwhile, so its liveness is watched from before
// the wait and checked after it. The coroutine ends once the dialog is shown; the answer arrives
// later, in the dialog's callbacks.
Task<void> showLogoutConfirmDialog(Gtk::Widget& context, ProviderContainer& container) {
  WidgetLiveness liveness(context);
  bool turnOpen = false;
  try {
    auto read = firstResult(container, openWorkingTurnStreamProvider);
    turnOpen = isTurnOpen(co_await std::move(read));
  } catch (const OperationCancelled&) {
    // Cancellation has to end the coroutine; the catch-all below would swallow it and go on to
    // open the dialog.
    throw;
  } catch (...) {
    // An unreadable turn asks the plain question.
  }
  Gtk::Widget* mounted = liveness.mounted();
  if (!mounted) co_return;
  const SignOutQuestion question = signOutQuestion(turnOpen);
  // The callbacks run after this coroutine has finished, so they hold a pointer to the container,
  // which must outlive the dialog, and nothing local.
  ProviderContainer* owner = &container;
  showBinaryDialog(*mounted, BinaryDialogOptions{
                                 .title = question.title,
                                 .message = question.message,
                                 .onNegative = [](const DialogHandle<bool>& dialog) { dialog.close(false); },
                                 .onPositive =
                                     [owner](const DialogHandle<bool>& dialog) {
                                       dialog.close(true);
                                       std::shared_ptr<Auth> auth = owner->read(signInProvider.notifier());
                                       spawn(auth->logout());
                                     },
                             });
}

}  // namespace tarvex
