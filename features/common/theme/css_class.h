// SPDX-License-Identifier: MIT
#pragma once

namespace Gtk {
class Widget;
}

namespace tarvex {

/// Adds the CSS class to the widget when `on`, removes it otherwise.
void setCssClass(Gtk::Widget& widget, const char* cssClass, bool on);

}  // namespace tarvex
