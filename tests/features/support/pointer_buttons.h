// SPDX-License-Identifier: MIT
#pragma once
// Pointer input beyond a plain left click, with the display's pointer at the
// widget's place on the screen: a click of any button and a drag with the
// first button held.
namespace Gtk {
class Widget;
}

namespace tarvex::widgettest {

/// A press and release of `button` (1 left, 3 right) at the widget's centre.
void clickButtonAtCentre(Gtk::Widget& widget, unsigned button);
/// Presses the first button at the widget's centre, moves the pointer `dx`
/// pixels sideways in `steps` motions and releases it there.
void dragHorizontally(Gtk::Widget& widget, double dx, int steps = 4);

}  // namespace tarvex::widgettest
