// SPDX-License-Identifier: MIT
#pragma once

#include "core/async/task.h"

namespace Gtk {
class Widget;
}

namespace tarvex {

class ProviderContainer;

/// The one sign-out confirmation: reads the open turn (awaiting it while it
/// loads), then asks, naming the open turn when there is one. Accepting
/// starts the sign-out without waiting for it; the turn stays as it is.
/// Completes once the question is open (or when `context` has gone).
/// Names: the dialog's "dialog-message", "binary-negative", "binary-positive".
Task<void> showLogoutConfirmDialog(Gtk::Widget& context, ProviderContainer& container);

}  // namespace tarvex
