// SPDX-License-Identifier: MIT
#pragma once
// Wheel scrolls, drags and double clicks of the display's pointer over a
// widget, for widgets that read gestures.
namespace Gtk {
class Widget;
}

namespace tarvex::widgettest {

/// One wheel step over the widget's centre: up when `up`, else down.
void scrollWheel(Gtk::Widget& widget, bool up);
/// A press at the widget's point (x, y), `steps` motions to (x + dx, y) and a
/// release there.
void dragFrom(Gtk::Widget& widget, double x, double y, double dx, int steps = 4);
/// Two clicks at the widget's centre in quick succession.
void doubleClick(Gtk::Widget& widget);

}  // namespace tarvex::widgettest
