// SPDX-License-Identifier: MIT
#pragma once
// The dialog that closes the open working turn: its Z report, the counted
// cash and its reconciliation with the expected cash.

namespace Gtk {
class Widget;
}

namespace tarvex {

class ProviderContainer;
struct WorkingTurnViewModel;

struct CloseWorkingTurnDialog {
  /// Shows the dialog for `turn` over `context`'s window and returns at once.
  static void show(Gtk::Widget& context, ProviderContainer& container, const WorkingTurnViewModel& turn);
};

}  // namespace tarvex
