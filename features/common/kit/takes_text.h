// SPDX-License-Identifier: MIT
#pragma once

namespace Gtk {
class Widget;
}

namespace tarvex {

/// Whether `widget` is a field that takes typed text (a line or a text view).
bool takesText(Gtk::Widget& widget);

}  // namespace tarvex
