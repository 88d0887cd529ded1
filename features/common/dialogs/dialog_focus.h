// SPDX-License-Identifier: MIT
#pragma once
// Where the keyboard starts in a dialog that has just been laid out.

namespace Gtk {
class Widget;
}

namespace tarvex {

/// The text field a reader meets first in `root` (top to bottom, then left
/// to right) among those shown, sensitive and focusable; nullptr when none.
Gtk::Widget* firstTextField(Gtk::Widget& root);

/// Gives the focus to the dialog's first text field, or else to the button
/// of its footer's default action; false when it has neither.
bool focusDialogStart(Gtk::Widget& dialog);

}  // namespace tarvex
