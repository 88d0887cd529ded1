// SPDX-License-Identifier: MIT
#pragma once
// A click handed straight to a widget's window inside this process, not
// through the X server, so the window stack does not decide who gets it. Left
// for the compact filter's presets in their popover, which the display's
// pointer does not yet choose; not for new tests.

namespace Gtk {
class Widget;
}

namespace tarvex::widgettest::inprocess {

/// A click at the widget's centre.
void click(Gtk::Widget& widget);

}  // namespace tarvex::widgettest::inprocess
